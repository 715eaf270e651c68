# The gun page (Qt): the macro library page over gun records.
if(POINTLARK_BUILD_UI)
  add_library(guns_ui STATIC ${CMAKE_CURRENT_LIST_DIR}/gun_page.cpp ${CMAKE_CURRENT_LIST_DIR}/gun_page_editor.cpp)
  target_include_directories(guns_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(guns_ui PUBLIC macros_ui guns_core guns_editor_ui ui Qt6::Widgets)
  pl_qt_pch(guns_ui)
endif()
