# Builds the Debian package of a build folder and checks it as a user's machine takes it: its name, its
# files, its computed dependencies, the validators of menu entries and AppStream records, and the program,
# unpacked into a scratch root, answering --version with no display.
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build folder> -DSCRATCH=<scratch folder> -DAPP_ID=<AppStream identifier>
#         -DVERSION=<package version> -DVERSION_LINE=<expected --version line> -P PackageTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TerminalAnswers.cmake)

# Runs a command; its standard output goes to the variable named first. A failure ends the test.
function(run_checked output_variable)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${ARGN} failed (${failed}):\n${output}${errors}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
run_checked(ignored ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH})
run_checked(architecture dpkg --print-architecture)
string(STRIP "${architecture}" architecture)
set(package "${SCRATCH}/flashdock_${VERSION}_${architecture}.deb")
if(NOT EXISTS "${package}")
    file(GLOB built "${SCRATCH}/*.deb")
    message(FATAL_ERROR "no package ${package}; built: ${built}")
endif()

run_checked(contents dpkg-deb -c ${package})
foreach(file ${FLASHDOCK_INSTALLED_FILES})
    string(REPLACE "." "\\." pattern " ./usr/${file}\n")
    if(NOT contents MATCHES "${pattern}")
        message(SEND_ERROR "the package lacks /usr/${file}:\n${contents}")
    endif()
endforeach()

# Computed from the program's libraries, so the toolkit is among them.
run_checked(depends dpkg-deb --field ${package} Depends)
if(NOT depends MATCHES "libqt6widgets6")
    message(SEND_ERROR "the package's dependencies lack the toolkit: ${depends}")
endif()

set(root "${SCRATCH}/root")
run_checked(ignored dpkg --extract ${package} ${root})
run_checked(ignored desktop-file-validate ${root}/usr/share/applications/${APP_ID}.desktop)
run_checked(ignored appstreamcli validate --no-net ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
check_terminal_answers(${root}/usr/bin/flashdock "${VERSION_LINE}")
