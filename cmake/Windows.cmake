# The Windows build by the cross compiler: the toolkit-free library, the simulated flashing tool and their tests
# on real Win32, run through CMAKE_CROSSCOMPILING_EMULATOR (Wine). Debian ships no Qt for Windows; given one
# (scripts/windows-qt.sh builds it from Debian's source), the whole program as well, with its window tests.
enable_language(RC)
enable_testing()

set(FLASHDOCK_QT_WINDOWS "" CACHE PATH
    "Qt for Windows to build the whole program with (scripts/windows-qt.sh's folder); empty: no windows")
if(FLASHDOCK_QT_WINDOWS)
    # A root of the target's packages, as Qt's own toolchain file makes it; the host's Qt of the same version
    # supplies the generators and lrelease (QT_HOST_PATH).
    list(PREPEND CMAKE_FIND_ROOT_PATH ${FLASHDOCK_QT_WINDOWS})
    list(PREPEND CMAKE_PREFIX_PATH ${FLASHDOCK_QT_WINDOWS}/lib/cmake)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets LinguistTools)
    include(${CMAKE_CURRENT_LIST_DIR}/App.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)
else()
    message(STATUS "No Qt for Windows given (FLASHDOCK_QT_WINDOWS): the toolkit-free layer and the simulated tool "
        "only")
endif()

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
