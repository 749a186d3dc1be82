# Where everything goes when installed (GNUInstallDirs), and the Debian package cpack makes of it.
# The program finds its data as ../share/fennick from its own directory, so the data directory
# must stay beside the binary directory under one prefix.
install(TARGETS fennick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/songs ${CMAKE_SOURCE_DIR}/examples/instruments
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fennick)
install(FILES ${CMAKE_SOURCE_DIR}/examples/template.fnk ${CMAKE_SOURCE_DIR}/examples/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fennick)
install(FILES ${CMAKE_BINARY_DIR}/data/fennick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/data/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/completions/fennick.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME fennick)
install(FILES ${CMAKE_SOURCE_DIR}/data/completions/_fennick
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/data/fennick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/fennick-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME fennick.xml)

# A program run from the build tree finds the checkout's examples through this link.
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/fennick-examples SYMBOLIC)

set(CPACK_PACKAGE_NAME fennick)
set(CPACK_PACKAGE_VENDOR "The Fennick developers")
set(CPACK_PACKAGE_CONTACT "The Fennick developers <developers@fennick.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven music tracker for the OPL2 FM synthesizer")
set(CPACK_PACKAGE_DESCRIPTION "Fennick is a music tracker for the OPL2 FM synthesizer, run in a
Linux terminal. It plays through its own emulation of the chip, and renders
songs to WAV, FLAC and VGM files.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://fennick.invalid/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
