# Profiles and storage core: records, files, record lists (no Qt).
add_library(storage_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp)
target_include_directories(storage_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(storage_core PUBLIC platform_core)
