# Shared helpers for the project's CMake files.

# pl_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1] [QT])
# One test executable under build/tests, registered with CTest test by test.
function(pl_add_gtest name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PL_BIN_DIR="${PL_BIN_DIR}" PL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_QT)
    pl_qt_pch(${name})
  endif()
  include(GoogleTest)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Precompiled Qt headers for a Qt target (Qt headers are slow; never use umbrella includes).
function(pl_qt_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtCore/QVariant>
    <QtGui/QColor> <QtGui/QImage>
    <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QPushButton>)
endfunction()
