# Profile manager rules over the profile list (no Qt).
add_library(profile_manager_core STATIC ${CMAKE_CURRENT_LIST_DIR}/profile_manager.cpp)
target_include_directories(profile_manager_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(profile_manager_core PUBLIC storage_core)
