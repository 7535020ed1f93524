# Language packs: resources/Languages/<pack>/{Main.xml,Flag.ico} are copied
# into the program folder's "Languages".
file(GLOB_RECURSE language_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Languages/*)
set(language_stamp ${CMAKE_CURRENT_BINARY_DIR}/languages.stamp)
add_custom_command(
  OUTPUT ${language_stamp}
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${ORVANTIX_PROGRAM_DIR}/Languages
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/Languages ${ORVANTIX_PROGRAM_DIR}/Languages
  COMMAND ${CMAKE_COMMAND} -E touch ${language_stamp}
  DEPENDS ${language_files}
  COMMENT "Copying language packs")
add_custom_target(language_packs DEPENDS ${language_stamp})
add_dependencies(runtime_files language_packs)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Languages DESTINATION ${CMAKE_INSTALL_DATADIR}/orvantix)
