target_sources(pointlarkctl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_device.cpp)
target_link_libraries(pointlarkctl PRIVATE storage_core device_core)
