# The button page and its assignment dialogs (Qt; built on the toolkit layer).
if(POINTLARK_BUILD_UI)
  add_library(buttons_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/button_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shortcut_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_hook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fire_click_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/select_item_window.cpp)
  target_include_directories(buttons_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(buttons_ui PUBLIC ui buttons_core settings_dialogs storage_core macros_hook)
  pl_qt_pch(buttons_ui)
endif()
