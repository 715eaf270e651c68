# Gun editor rules (no Qt): limits of typed and stepped values, how records are shown, the path of a pattern.
target_sources(guns_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gun_editing.cpp)
