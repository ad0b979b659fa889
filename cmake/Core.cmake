# The pieces that need no toolkit: the command runner with its process and thread layers, the version
# reader with the program's own resources, the read-only registry with the serial-port list (on Linux, the
# serial devices that udev knows), and the tool's output cut into lines and as a terminal shows it.
# Built for Linux and, by the cross build, for Windows.
include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)
add_library(flashdock_core STATIC
    app/vinfo.cpp
    console/LineBreaks.cpp
    console/PortList.cpp
    console/TerminalText.cpp
    platform/CommandLine.cpp
    platform/MemoryRegistry.cpp
    platform/Paths.cpp
    platform/Registry.cpp
    platform/SerialDeviceMap.cpp
    platform/Thread.cpp
    runner/ShellCommandRunner.cpp
)
if(WIN32)
    target_sources(flashdock_core PRIVATE
        platform/DeviceAccess_win.cpp platform/Module_win.cpp platform/Process_win.cpp platform/Registry_win.cpp
        platform/SystemText_win.cpp)
    target_link_libraries(flashdock_core PUBLIC advapi32)
else()
    # Linux keeps the embedded resources itself; its registry backend needs Qt and lives in the app library.
    target_sources(flashdock_core PRIVATE platform/DeviceAccess_posix.cpp platform/Module_posix.cpp
        platform/Process_posix.cpp platform/SerialDevices_linux.cpp ${FLASHDOCK_PROGRAM_RESOURCES})
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
    target_link_libraries(flashdock_core PRIVATE PkgConfig::UDEV)
endif()
target_include_directories(flashdock_core PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(flashdock_core PUBLIC Threads::Threads)
flashdock_warnings(flashdock_core)
