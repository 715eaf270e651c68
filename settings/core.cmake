# Device settings core: sensor tables, pointer settings, the settings and button table uploads,
# the steps the upload worker runs with them, and the rules of the performance and lighting
# pages (no Qt).
add_library(settings_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sensor_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_apply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_upload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upload_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_rules.cpp)
target_include_directories(settings_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(settings_core PUBLIC device_connection device_core config_core storage_core platform_desktop)
