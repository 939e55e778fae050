# What an install puts beside the programs, and the Debian package of both.
# The man pages and the changelog go in compressed as Debian wants them
# (`gzip -9n`: no name, no time stamp, so every build gives the same bytes).
set(compressed_docs "")
foreach(doc docs/autoedit.1 docs/resultview.1 packaging/changelog)
  get_filename_component(name ${doc} NAME)
  set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${doc} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
    VERBATIM)
  list(APPEND compressed_docs ${gz})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES ${CMAKE_BINARY_DIR}/doc/autoedit.1.gz ${CMAKE_BINARY_DIR}/doc/resultview.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install also drops the compilers' notes (.comment), as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program autoedit resultview)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME autoedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auto File editor and results viewer for the Vardex simulator")
set(CPACK_PACKAGE_DESCRIPTION "\
autoedit edits the list of automatic simulations of the Vardex blackjack
simulator (Input.dat) in a full-screen editor on the terminal: F2 saves and
keeps the previous file as Input.BAK, F1 explains the keys and the line
format. resultview shows the simulator's results file (Results.sim)
read-only in the same screen. Both work on any terminal that terminfo
describes.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Auto File editor maintainers <autoedit@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Depends is worked out when the package is made, from the built programs
# (packaging/depends.sh), not by CPack's own call of dpkg-shlibdeps, which
# misses the C library versions the programs need without naming a symbol.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_AUTOEDIT_DEPENDS_COMMAND ${PROJECT_SOURCE_DIR}/packaging/depends.sh
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/autoedit ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/resultview)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_config.cmake)
include(CPack)
