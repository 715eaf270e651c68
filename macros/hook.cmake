# The input hook module's binding: loads libSnarel.so at run time (no Qt).
add_library(macros_hook STATIC ${CMAKE_CURRENT_LIST_DIR}/hook_library.cpp)
target_include_directories(macros_hook PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(macros_hook PUBLIC platform_core ${CMAKE_DL_LIBS})
