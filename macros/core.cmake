# Macros core: macro records, the button copies of macros, and the library shared with guns/
# (folders, names, import and export rules; no Qt).
add_library(macros_core STATIC ${CMAKE_CURRENT_LIST_DIR}/macro_record.cpp ${CMAKE_CURRENT_LIST_DIR}/library.cpp)
target_include_directories(macros_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(macros_core PUBLIC storage_core)
