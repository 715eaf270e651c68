# Build-time helper: renders the SVG images under res/ to PNG (used by res/CMakeLists.txt).
if(POINTLARK_BUILD_UI)
  add_executable(pl_svg_render ${CMAKE_CURRENT_LIST_DIR}/tools/svg_render.cpp)
  target_link_libraries(pl_svg_render PRIVATE Qt6::Gui Qt6::Svg)
  set_target_properties(pl_svg_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)
endif()
