# Recoil pattern core: gun records, the button copies of guns, and the gun library (the macro
# library's code over gun records; no Qt).
add_library(guns_core STATIC ${CMAKE_CURRENT_LIST_DIR}/gun_record.cpp ${CMAKE_CURRENT_LIST_DIR}/gun_library.cpp)
target_include_directories(guns_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(guns_core PUBLIC storage_core macros_core)
