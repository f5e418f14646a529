# The manual page, installed as share/man/man1/morvane.1.gz. Debian keeps
# manual pages compressed; -n leaves the name and time stamp out of the gzip
# header, so the same page always gives the same bytes.
set(MORVANE_MANUAL_PAGE ${PROJECT_SOURCE_DIR}/docs/morvane.1)
find_program(MORVANE_GZIP gzip)

if(MORVANE_GZIP)
  set(compressed_page ${PROJECT_BINARY_DIR}/morvane.1.gz)
  add_custom_command(
    OUTPUT ${compressed_page}
    COMMAND ${MORVANE_GZIP} -9 -n -c ${MORVANE_MANUAL_PAGE} > ${compressed_page}
    DEPENDS ${MORVANE_MANUAL_PAGE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(morvane_manual_page ALL DEPENDS ${compressed_page})
  install(FILES ${compressed_page} DESTINATION share/man/man1)
else()
  install(FILES ${MORVANE_MANUAL_PAGE} DESTINATION share/man/man1)
endif()
