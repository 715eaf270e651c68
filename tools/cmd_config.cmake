target_sources(pointlarkctl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_config.cpp)
target_link_libraries(pointlarkctl PRIVATE config_core storage_core device_core)
