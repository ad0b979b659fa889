# The layers that need no toolkit, each a target of its own, built for Linux and, by the cross build, for
# Windows. A target's folder is the layer; where a folder has a toolkit-free part beside its windows, that
# part is a target of its own:
#   flashdock_platform      platform/: processes, threads and the hand-over, the environment, the read-only
#                           registry, the port source and the ports named outside the system's enumeration, the
#                           command line, paths, the search path, device access, a busy device's holder, what the
#                           system knows of a port's device, the program's own resources; on Linux, udev's serial
#                           devices; on Windows, the ports of its serial-device map and its word of devices coming
#                           and going
#   flashdock_runner        runner/: the command runner
#   flashdock_console_core  console/'s toolkit-free part: the serial-port list and its merge into the port box,
#                           the image's check before a flash, the output cut into lines and as a terminal shows it,
#                           the board's start read from its first output
#   flashdock_app_core      app/'s toolkit-free part: the version reader
include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)
find_package(Threads REQUIRED)

add_library(flashdock_platform STATIC
    platform/CommandLine.cpp
    platform/MemoryRegistryKey.cpp
    platform/NamedPorts.cpp
    platform/Paths.cpp
    platform/PortDescription.cpp
    platform/PortSource.cpp
    platform/Registry.cpp
    platform/SearchPath.cpp
    platform/SerialDeviceMap.cpp
    platform/StopSteps.cpp
    platform/Thread.cpp
)
if(WIN32)
    target_sources(flashdock_platform PRIVATE
        platform/DeviceAccess_win.cpp platform/Environment_win.cpp platform/Module_win.cpp
        platform/PortDescription_win.cpp platform/PortHolder_win.cpp platform/PortSource_win.cpp
        platform/PortWatch_win.cpp platform/Process_win.cpp platform/Registry_win.cpp platform/SearchPath_win.cpp
        platform/SystemText_win.cpp)
    target_link_libraries(flashdock_platform PUBLIC advapi32 user32)
else()
    # Linux keeps the embedded resources itself; its port source needs Qt and lives in platform/qt.
    target_sources(flashdock_platform PRIVATE platform/DeviceAccess_posix.cpp platform/Environment_posix.cpp
        platform/Module_posix.cpp platform/PortDescription_linux.cpp platform/PortHolder_linux.cpp
        platform/ProcessFolders_linux.cpp platform/Process_linux.cpp platform/Registry_posix.cpp
        platform/SearchPath_posix.cpp
        platform/SerialDevices_linux.cpp ${FLASHDOCK_PROGRAM_RESOURCES})
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
    target_link_libraries(flashdock_platform PRIVATE PkgConfig::UDEV)
endif()
target_include_directories(flashdock_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(flashdock_platform PUBLIC Threads::Threads)

add_library(flashdock_runner STATIC runner/ShellCommandRunner.cpp)
target_link_libraries(flashdock_runner PUBLIC flashdock_platform)

add_library(flashdock_console_core STATIC console/ImageCheck.cpp console/LineBreaks.cpp console/PortFollow.cpp
    console/PortList.cpp console/StartReader.cpp console/TerminalText.cpp)
target_link_libraries(flashdock_console_core PUBLIC flashdock_platform)

add_library(flashdock_app_core STATIC app/vinfo.cpp)
target_link_libraries(flashdock_app_core PUBLIC flashdock_platform)

foreach(target flashdock_platform flashdock_runner flashdock_console_core flashdock_app_core)
    flashdock_warnings(${target})
endforeach()
