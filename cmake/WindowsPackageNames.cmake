# Read by cpack for each package it makes of the Windows folder: the installer is
# flashdock-<version>-win64-setup.exe; the zip, flashdock-<version>-win64.zip, holds the folder as Flashdock.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /Flashdock)
endif()
