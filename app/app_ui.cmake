# The program: main window, profile strip, DPI popup, single instance, and the pointlark executable.
if(NOT POINTLARK_BUILD_UI)
  return()
endif()
add_library(app_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_strip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dpi_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_warmup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_notices.cpp)
target_include_directories(app_ui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(app_ui PUBLIC app_dialogs buttons_ui settings_ui ui device_connection profile_manager_core
  settings_core storage_core config_core platform_instance Qt6::Core Qt6::Gui Qt6::Widgets)
pl_qt_pch(app_ui)
target_link_libraries(app_ui PUBLIC macros_ui guns_ui) # the macro and gun pages
# The font configuration is loaded ahead on a thread at start-up where the system has one.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PL_FONTCONFIG QUIET IMPORTED_TARGET fontconfig)
endif()
if(PL_FONTCONFIG_FOUND)
  target_link_libraries(app_ui PRIVATE PkgConfig::PL_FONTCONFIG)
  target_compile_definitions(app_ui PRIVATE PL_HAVE_FONTCONFIG)
endif()

add_executable(pointlark ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(pointlark PRIVATE app_ui)
pl_qt_pch(pointlark)
