target_sources(pointlarkctl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_device.cpp)
target_link_libraries(pointlarkctl PRIVATE storage_core device_core config_core)
# devices and firmware load the module from the program's own directory.
add_dependencies(pointlarkctl Kestrun)
