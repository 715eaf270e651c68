# The toolkit layer on Qt Widgets: skins, controls, notifications, windows, menus, tray, language.
if(POINTLARK_BUILD_UI)
  file(GLOB pl_ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(ui STATIC ${pl_ui_sources} ${CMAKE_CURRENT_LIST_DIR}/color_palette.h
    ${CMAKE_CURRENT_LIST_DIR}/list_model.h)
  target_include_directories(ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(ui PUBLIC platform_core platform_keys Qt6::Core Qt6::Gui Qt6::Widgets PRIVATE Qt6::UiTools)
  set_target_properties(ui PROPERTIES AUTOMOC ON)
  pl_qt_pch(ui)
endif()
