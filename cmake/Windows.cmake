# The Windows build by the cross compiler: the toolkit-free library, the simulated flashing tool and their tests
# on real Win32, run through CMAKE_CROSSCOMPILING_EMULATOR (Wine). The windows themselves need Qt for Windows,
# which Debian does not ship.
enable_language(RC)
enable_testing()

# GoogleTest is built from its sources with the cross compiler; Debian's libgtest-dev puts them here.
set(FLASHDOCK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${FLASHDOCK_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${FLASHDOCK_GTEST_SOURCE_DIR}: install libgtest-dev, or set "
        "FLASHDOCK_GTEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${FLASHDOCK_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_subdirectory(tools)
add_subdirectory(tests/windows)
