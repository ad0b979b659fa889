# The pieces that need no toolkit: the command runner with its process and thread layers.
# Built for Linux and, by the cross build, for Windows.
include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)
add_library(flashdock_core STATIC
    platform/Thread.cpp
    runner/CommandLine.cpp
    runner/ShellCommandRunner.cpp
)
if(WIN32)
    target_sources(flashdock_core PRIVATE platform/Process_win.cpp platform/SystemText_win.cpp)
else()
    target_sources(flashdock_core PRIVATE platform/Process_posix.cpp)
endif()
# The version reader and the program's own resources.
target_sources(flashdock_core PRIVATE app/vinfo.cpp)
if(WIN32)
    target_sources(flashdock_core PRIVATE platform/Module_win.cpp)
else()
    target_sources(flashdock_core PRIVATE platform/Module_posix.cpp ${FLASHDOCK_PROGRAM_RESOURCES})
endif()
# Read-only registry access and the serial-port list read from it.
target_sources(flashdock_core PRIVATE
    console/PortList.cpp platform/MemoryRegistry.cpp platform/Registry.cpp platform/SerialDeviceMap.cpp)
if(WIN32)
    target_sources(flashdock_core PRIVATE platform/Registry_win.cpp)
    target_link_libraries(flashdock_core PUBLIC advapi32)
endif()
target_include_directories(flashdock_core PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(flashdock_core PUBLIC Threads::Threads)
flashdock_warnings(flashdock_core)
