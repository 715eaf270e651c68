# Configuration reader (no Qt): Data.ini and its built-in defaults.
add_library(config_core STATIC ${CMAKE_CURRENT_LIST_DIR}/config.cpp)
target_include_directories(config_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(config_core PUBLIC platform_core storage_core)
target_compile_definitions(config_core PRIVATE
  POINTLARK_DEFAULT_VID=${POINTLARK_DEFAULT_VID} POINTLARK_DEFAULT_PID=${POINTLARK_DEFAULT_PID})
