target_sources(pointlarkctl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_upload.cpp)
target_link_libraries(pointlarkctl PRIVATE settings_core config_core storage_core device_core)
