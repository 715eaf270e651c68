# The mouse's side of the link (no Qt) and the pointlark-virtual-mouse program.
find_package(nlohmann_json CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
add_library(virtualmouse_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/virtual_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_server.cpp)
target_include_directories(virtualmouse_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(virtualmouse_core PUBLIC device_core config_core kestrun_layout PRIVATE nlohmann_json::nlohmann_json)

add_executable(pointlark-virtual-mouse ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(pointlark-virtual-mouse PRIVATE virtualmouse_core CLI11::CLI11)
