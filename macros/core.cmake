# Macros core: macro records and the button copies of macros (no Qt).
add_library(macros_core STATIC ${CMAKE_CURRENT_LIST_DIR}/macro_record.cpp)
target_include_directories(macros_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(macros_core PUBLIC storage_core)
