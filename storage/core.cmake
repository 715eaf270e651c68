# Profiles and storage core: records, files, record lists (no Qt).
add_library(storage_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_saver.cpp)
find_package(Threads REQUIRED)
target_include_directories(storage_core PUBLIC ${CMAKE_SOURCE_DIR})

# Names compare by the simple case folding of Unicode, generated from the system's copy of
# CaseFolding.txt (Debian: unicode-data).
find_file(PL_CASE_FOLDING_TXT CaseFolding.txt PATHS /usr/share/unicode /usr/share/unicode-data
  NO_DEFAULT_PATH REQUIRED)
set(pl_case_folding_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/case_folding_table.inc)
add_custom_command(
  OUTPUT ${pl_case_folding_inc}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PL_CASE_FOLDING_TXT} -DOUTPUT=${pl_case_folding_inc}
          -P ${CMAKE_SOURCE_DIR}/cmake/gen_case_folding.cmake
  DEPENDS ${PL_CASE_FOLDING_TXT} ${CMAKE_SOURCE_DIR}/cmake/gen_case_folding.cmake
  COMMENT "Generating the case folding table")
target_sources(storage_core PRIVATE ${pl_case_folding_inc})
target_include_directories(storage_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(storage_core PUBLIC platform_core Threads::Threads)
