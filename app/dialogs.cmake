# The message box (Qt; built on the toolkit layer).
if(POINTLARK_BUILD_UI)
  add_library(app_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/msg_window.cpp)
  target_include_directories(app_dialogs PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(app_dialogs PUBLIC ui)
  pl_qt_pch(app_dialogs)
endif()
