# Recoil pattern core: gun records and the button copies of guns (no Qt).
add_library(guns_core STATIC ${CMAKE_CURRENT_LIST_DIR}/gun_record.cpp)
target_include_directories(guns_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(guns_core PUBLIC storage_core)
