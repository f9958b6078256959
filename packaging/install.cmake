# Install rules and the Debian package (make install, make deb): the four
# programs, the window module, plex's tables, the boot ROM, the system
# profiles file, the editor files and the manual pages in the usual places.
# The installed programs find their data from their own place (see the
# *_FROM_BIN definitions), so a tree installed with any prefix works.
# Installing and packaging need only the programs (make install and make deb
# build them first), not the whole test suite that "all" holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS vandor vandor8 plex filepick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vandor_window vandor8_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vandor)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tables/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vandor/tables
        FILES_MATCHING PATTERN "*.tab")
install(FILES ${CMAKE_BINARY_DIR}/atom/bootrom.bin DESTINATION ${CMAKE_INSTALL_DATADIR}/vandor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/VANDOR.INI DESTINATION ${CMAKE_INSTALL_DATADIR}/vandor)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/editors/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vandor/editors)
file(GLOB MANUAL_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB GUIDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${GUIDES} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The system profiles file is the tree's, with the boot ROM beside it; its
# other names (roms/...) are then taken relative to its own directory.
file(READ ${CMAKE_SOURCE_DIR}/VANDOR.INI profiles)
string(REPLACE "LOADBIN = build/atom/bootrom.bin" "LOADBIN = bootrom.bin" profiles "${profiles}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/VANDOR.INI
  "; The installed profiles of vandor and vandor8, used when neither the current\n"
  "; directory nor ~/.config/vandor (XDG_CONFIG_HOME) has a VANDOR.INI.  Names\n"
  "; in it are relative to this file's directory.  Copy it to\n"
  "; ~/.config/vandor/VANDOR.INI and your ROM images to ~/.config/vandor/roms/.\n"
  ";\n${profiles}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VANDOR.INI)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandor)
set(CPACK_PACKAGE_VENDOR "vandor")
set(CPACK_PACKAGE_CONTACT "vandor maintainers <vandor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Acorn Atom emulator (vandor, vandor8), the plex cross assembler and filepick")
set(CPACK_PACKAGE_FILE_NAME vandor)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The name plex is diverted, not written over, where another package has it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/preinst ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
