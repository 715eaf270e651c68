# The gun editor on the toolkit layer (Qt): the picture of a pattern and the editor of the gun page.
if(POINTLARK_BUILD_UI)
  add_library(guns_editor_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/gun_pattern_view.cpp ${CMAKE_CURRENT_LIST_DIR}/gun_pattern_view.h
    ${CMAKE_CURRENT_LIST_DIR}/gun_editor.cpp)
  target_include_directories(guns_editor_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(guns_editor_ui PUBLIC guns_core storage_core ui Qt6::Widgets)
  set_target_properties(guns_editor_ui PROPERTIES AUTOMOC ON)
  pl_qt_pch(guns_editor_ui)
endif()
