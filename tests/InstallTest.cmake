# Installs a build into a staging folder, as a package build does, and checks that the program, its
# catalogues, its menu entry and its icon land where a Linux desktop looks for them.
#   cmake -DBUILD_DIR=<build folder> -DSTAGING=<scratch folder> -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(root "${STAGING}/usr")
foreach(file bin/flashdock
             share/flashdock/translations/flashdock_en.qm
             share/flashdock/translations/flashdock_fr.qm
             share/applications/flashdock.desktop
             share/icons/hicolor/scalable/apps/flashdock.svg)
    if(NOT EXISTS "${root}/${file}")
        message(SEND_ERROR "not installed: ${file}")
    endif()
endforeach()

# The menu entry starts the installed program by name and shows the installed icon.
file(STRINGS "${root}/share/applications/flashdock.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Flashdock" "Exec=flashdock" "Icon=flashdock")
    if(NOT line IN_LIST entry)
        message(SEND_ERROR "the desktop entry lacks the line ${line}")
    endif()
endforeach()
