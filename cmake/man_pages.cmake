# The manual pages of the programs: docs/man/*.1 with the version filled in,
# compressed as Debian keeps them, into the build's man/man1 and installed
# under share/man/man1.
set(STAVIX_MAN_PAGES stavix stavix-all stavix-list nwdump nw2svg nw2midi)
find_program(STAVIX_GZIP gzip REQUIRED)
set(STAVIX_MAN_OUTPUTS)
foreach(page ${STAVIX_MAN_PAGES})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/man1/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/man1
    COMMAND ${STAVIX_GZIP} -9nc ${CMAKE_BINARY_DIR}/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/man1/${page}.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMENT "Manual page ${page}(1)"
    VERBATIM)
  list(APPEND STAVIX_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/man1/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${STAVIX_MAN_OUTPUTS})
install(FILES ${STAVIX_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
