# Desktop settings and input layout: pointer settings and keyboard layout with their system
# implementations (Windows calls, or the Linux desktop's own settings).
add_library(platform_desktop STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_recording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_layout.cpp)
target_include_directories(platform_desktop PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_desktop PUBLIC platform_core)
