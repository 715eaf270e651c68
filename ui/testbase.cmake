# A base for UI tests: temporary program directory with the built res/ and Language/, helpers
# that drive widgets, answer modal windows and save screenshots under the build tree.
if(POINTLARK_BUILD_UI)
  add_library(ui_testbase STATIC ${CMAKE_CURRENT_LIST_DIR}/testing/gui_test_base.cpp)
  target_include_directories(ui_testbase PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(ui_testbase PUBLIC ui Qt6::Test GTest::gtest)
  target_compile_definitions(ui_testbase PRIVATE PL_BIN_DIR="${PL_BIN_DIR}" PL_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # The copies it makes come from build/bin: make sure they are there before a test runs.
  add_dependencies(ui_testbase res language)
  pl_qt_pch(ui_testbase)
endif()
