# libSnarel.so, the input hook module the program loads at run time from its own directory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNAREL_X11 REQUIRED IMPORTED_TARGET x11 xi)
add_library(Snarel MODULE
  ${CMAKE_CURRENT_LIST_DIR}/snarel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_source.cpp)
target_include_directories(Snarel PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(Snarel PRIVATE platform_keys PkgConfig::SNAREL_X11 Threads::Threads)
set_target_properties(Snarel PROPERTIES
  PREFIX "lib" OUTPUT_NAME "Snarel"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${PL_BIN_DIR})
target_link_options(Snarel PRIVATE -Wl,--no-undefined -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/snarel.map)
set_property(TARGET Snarel APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/snarel.map)
