# Macros core: macro records, the button copies of macros, the library shared with guns/
# (folders, names, import and export rules), the editor's working copy and the recorder (no Qt).
add_library(macros_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/macro_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/macro_editing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/macro_recorder.cpp)
target_include_directories(macros_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(macros_core PUBLIC storage_core)
