# Cross build for Windows with Debian's mingw-w64, of Flashdock and of the Qt for Windows it is built with
# (scripts/windows-qt.sh); tests run under Wine.
# FLASHDOCK_MINGW_ARCH: i686 (the 32-bit target, the default) or x86_64 (runs under wine64 where the host
# cannot execute 32-bit programs).
if(NOT FLASHDOCK_MINGW_ARCH)
    set(FLASHDOCK_MINGW_ARCH i686)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FLASHDOCK_MINGW_ARCH)
set(triple ${FLASHDOCK_MINGW_ARCH}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${FLASHDOCK_MINGW_ARCH})
# The posix thread model: the win32 one has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages of the target's only, never the host's of the same name; a Qt for Windows is added as a root of its
# own, as Qt's own toolchain file does, and Qt finds its host tools itself (QT_HOST_PATH).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
if(FLASHDOCK_MINGW_ARCH STREQUAL "x86_64")
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
