# Desktop settings and input layout: pointer settings and keyboard layout with their system
# implementations (Windows calls, or the Linux desktop's own settings and XKB keymap).
add_library(platform_desktop STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_recording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_settings_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_layout.cpp)
target_include_directories(platform_desktop PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_desktop PUBLIC platform_core)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PL_XKB REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11 xcb)
  target_sources(platform_desktop PRIVATE ${CMAKE_CURRENT_LIST_DIR}/keyboard_layout_xkb.cpp)
  target_link_libraries(platform_desktop PRIVATE platform_keys PkgConfig::PL_XKB)
endif()
