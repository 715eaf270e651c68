# Application shell core (no Qt): the configuration file.
add_library(app_core STATIC ${CMAKE_CURRENT_LIST_DIR}/config.cpp)
target_include_directories(app_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(app_core PUBLIC platform_core storage_core)
target_compile_definitions(app_core PRIVATE
  POINTLARK_DEFAULT_VID=${POINTLARK_DEFAULT_VID} POINTLARK_DEFAULT_PID=${POINTLARK_DEFAULT_PID})
