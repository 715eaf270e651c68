# The performance and lighting pages of the main window (Qt; built on the toolkit layer).
if(POINTLARK_BUILD_UI)
  add_library(settings_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/page_skin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/performance_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/light_page.cpp)
  target_include_directories(settings_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(settings_ui PUBLIC settings_dialogs settings_core config_core storage_core ui)
  pl_qt_pch(settings_ui)
endif()
