# How the program reaches a user: what `cmake --install` lays out, and the packages that `cpack` in the build
# folder makes of it. Linux: the program where a desktop looks for it, and the Debian package. Windows: the
# folder a user copies, zipped, and an installer of the same folder.
set(CPACK_PACKAGE_NAME flashdock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Flashdock)
set(CPACK_PACKAGE_CONTACT "Flashdock maintainers <${FLASHDOCK_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program an ESP8266 board over a serial port")
set(CPACK_PACKAGE_DESCRIPTION "Flashdock programs an ESP8266 board without typing commands. It runs
Espressif's flashing tool esptool with the port, image and options chosen in
its window, streams the tool's output into a log, shows its progress and reads
back the chip's MAC address, flash size and chip ID.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # The folder a user copies: flashdock.exe at its top, with the runtime it needs beside it.
    if(MINGW)
        flashdock_install_with_windows_runtime(flashdock)
    else()
        install(TARGETS flashdock RUNTIME DESTINATION .)
    endif()

    # `cpack` makes flashdock-<version>-win64.zip, which holds that folder as Flashdock, and the installer
    # flashdock-<version>-win64-setup.exe (NSIS's makensis, from resources/installer/NSIS.template.in), which
    # installs it into Program Files\Flashdock.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
        set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    else()
        set(CPACK_SYSTEM_NAME win32)
        set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
    endif()
    set(CPACK_GENERATOR NSIS ZIP)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Flashdock)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Flashdock)
    set(CPACK_NSIS_PACKAGE_NAME Flashdock)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/flashdock.ico)
    set(CPACK_NSIS_URL_INFO_ABOUT ${FLASHDOCK_HOMEPAGE})
    set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/resources/installer)
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake)
else()
    # Installed where a Linux desktop looks: the program, its catalogues (embedded as well; installed ones may add
    # languages), its menu entry and its icon, and its AppStream record for software centres. The menu entry is
    # named after the record's reverse-DNS identifier, as AppStream expects.
    include(GNUInstallDirs)
    set(FLASHDOCK_APP_ID org.example.flashdock)
    configure_file(resources/flashdock.metainfo.xml.in ${FLASHDOCK_APP_ID}.metainfo.xml @ONLY)
    install(TARGETS flashdock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${FLASHDOCK_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/flashdock/translations)
    install(FILES resources/flashdock.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${FLASHDOCK_APP_ID}.desktop)
    install(FILES resources/flashdock.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${FLASHDOCK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The Debian package, from the same rules: `cpack -G DEB` in the build folder writes
    # flashdock_<version>_<architecture>.deb. Its dependencies are read from the program by dpkg-shlibdeps.
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FLASHDOCK_HOMEPAGE})
    # The window's captions are measured against Debian's default font.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
endif()
include(CPack)
