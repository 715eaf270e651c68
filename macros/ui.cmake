# Macro windows (Qt, on the toolkit layer): the name dialogs shared with guns/, the library page
# shared with guns/ (guns/ instantiates its own kind), and the macro page.
if(POINTLARK_BUILD_UI)
  add_library(macros_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/edit_name.cpp
    ${CMAKE_CURRENT_LIST_DIR}/macro_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/macro_editor.cpp)
  target_include_directories(macros_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(macros_ui PUBLIC macros_core macros_hook storage_core ui Qt6::Widgets)
  pl_qt_pch(macros_ui)
endif()
