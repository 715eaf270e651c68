# libKestrun.so, the device-access module the program loads at run time from its own directory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HIDAPI_HIDRAW REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)

# Pure pieces (interface choice, report layout, socket helpers), shared with tests and the virtual mouse.
add_library(kestrun_layout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/hid_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_io.cpp)
target_include_directories(kestrun_layout PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(kestrun_layout PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(Kestrun MODULE
  ${CMAKE_CURRENT_LIST_DIR}/kestrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hidraw_backend.cpp)
target_include_directories(Kestrun PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(Kestrun PRIVATE kestrun_layout PkgConfig::HIDAPI_HIDRAW PkgConfig::LIBUDEV Threads::Threads)
set_target_properties(Kestrun PROPERTIES
  PREFIX "lib" OUTPUT_NAME "Kestrun"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${PL_BIN_DIR})
target_link_options(Kestrun PRIVATE -Wl,--no-undefined -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/kestrun.map)
set_property(TARGET Kestrun APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kestrun.map)

# The udev rule for the configured mouse: access for the user at the seat, installed beside the program.
string(REGEX REPLACE "^0[xX]" "" pl_udev_vid "${POINTLARK_DEFAULT_VID}")
string(REGEX REPLACE "^0[xX]" "" pl_udev_pid "${POINTLARK_DEFAULT_PID}")
string(TOLOWER "${pl_udev_vid}" pl_udev_vid)
string(TOLOWER "${pl_udev_pid}" pl_udev_pid)
configure_file(${CMAKE_CURRENT_LIST_DIR}/70-pointlark.rules.in ${PL_BIN_DIR}/udev/70-pointlark.rules @ONLY)
