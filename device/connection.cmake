# Device connection and upload worker (no Qt): arrival, removal, device events, firmware check,
# and the worker thread that uploads profiles.
add_library(device_connection STATIC
  ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_worker.cpp)
target_include_directories(device_connection PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(device_connection PUBLIC device_core storage_core config_core platform_core Threads::Threads)
