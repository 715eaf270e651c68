# Operating-system layer: interfaces without Qt, with Linux implementations.
add_library(platform_core STATIC ${CMAKE_CURRENT_LIST_DIR}/debug_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_feed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_loader.cpp)
target_include_directories(platform_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
