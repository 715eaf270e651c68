# Device link core: framing, scrambling, the module binding, the connection logic (no Qt).
add_library(device_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/report_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_library.cpp)
target_include_directories(device_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(device_core PUBLIC platform_core ${CMAKE_DL_LIBS})
