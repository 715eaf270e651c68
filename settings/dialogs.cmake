# The colour picker dialog (Qt; built on the toolkit layer).
if(POINTLARK_BUILD_UI)
  add_library(settings_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/select_color_window.cpp)
  target_include_directories(settings_dialogs PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(settings_dialogs PUBLIC ui)
  pl_qt_pch(settings_dialogs)
endif()
