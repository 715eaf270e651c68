# The import fuzzing entry (both record kinds; no Qt). A fuzz target links it and calls
# FuzzLibraryImport from LLVMFuzzerTestOneInput.
add_library(library_fuzz_entry STATIC ${CMAKE_CURRENT_LIST_DIR}/library_fuzz.cpp)
target_include_directories(library_fuzz_entry PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(library_fuzz_entry PUBLIC macros_core guns_core)
