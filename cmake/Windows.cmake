# The Windows build by the cross compiler: the toolkit-free library and its tests on real Win32, run through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine). The windows themselves need Qt for Windows, which Debian does not ship.
enable_language(RC)
enable_testing()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_subdirectory(tests/windows)
