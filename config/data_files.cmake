# Installed data of the program's directory: Data.ini, and Data/Default.pbin generated for the
# sensor that Data.ini names (the program itself never writes either file).
add_executable(pl_make_default_pbin ${CMAKE_CURRENT_LIST_DIR}/default_pbin_main.cpp)
target_link_libraries(pl_make_default_pbin PRIVATE config_core storage_core)
set_target_properties(pl_make_default_pbin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/gen)

set(pl_data_ini_src ${CMAKE_SOURCE_DIR}/data/Data.ini)
add_custom_command(
  OUTPUT ${PL_BIN_DIR}/Data.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${pl_data_ini_src} ${PL_BIN_DIR}/Data.ini
  DEPENDS ${pl_data_ini_src}
  COMMENT "Installing Data.ini")
add_custom_command(
  OUTPUT ${PL_BIN_DIR}/Data/Default.pbin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PL_BIN_DIR}/Data
  COMMAND pl_make_default_pbin ${pl_data_ini_src} ${PL_BIN_DIR}/Data/Default.pbin
  DEPENDS pl_make_default_pbin ${pl_data_ini_src}
  COMMENT "Generating Data/Default.pbin")
add_custom_target(pl_data_files ALL DEPENDS ${PL_BIN_DIR}/Data.ini ${PL_BIN_DIR}/Data/Default.pbin)
