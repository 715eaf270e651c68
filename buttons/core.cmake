# Button assignment core: key code tables and the button action model (no Qt).
add_library(buttons_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_actions.cpp)
target_include_directories(buttons_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(buttons_core PUBLIC macros_core guns_core storage_core platform_desktop)
