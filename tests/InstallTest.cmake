# Installs a build into a staging folder, as a package build does, and checks that the program, its
# catalogues, its menu entry, its icon and its AppStream record land where a Linux desktop looks for them.
#   cmake -DBUILD_DIR=<build folder> -DSTAGING=<scratch folder> -DAPP_ID=<AppStream identifier> -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)
file(REMOVE_RECURSE "${STAGING}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(root "${STAGING}/usr")
foreach(file ${FLASHDOCK_INSTALLED_FILES})
    if(NOT EXISTS "${root}/${file}")
        message(SEND_ERROR "not installed: ${file}")
    endif()
endforeach()

# The menu entry starts the installed program by name and shows the installed icon.
file(STRINGS "${root}/share/applications/${APP_ID}.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Flashdock" "Exec=flashdock" "Icon=flashdock")
    if(NOT line IN_LIST entry)
        message(SEND_ERROR "the desktop entry lacks the line ${line}")
    endif()
endforeach()

# The AppStream record names the menu entry it describes.
file(READ "${root}/share/metainfo/${APP_ID}.metainfo.xml" record)
if(NOT record MATCHES "<launchable type=\"desktop-id\">${APP_ID}\\.desktop</launchable>")
    message(SEND_ERROR "the AppStream record does not name the menu entry ${APP_ID}.desktop")
endif()
