# Virtual keys of physical keys: pure rules shared by the input hook module and the keyboard
# layout (hidden symbols, so the module exports nothing of it).
add_library(platform_keys STATIC ${CMAKE_CURRENT_LIST_DIR}/virtual_keys.cpp)
target_include_directories(platform_keys PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(platform_keys PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
