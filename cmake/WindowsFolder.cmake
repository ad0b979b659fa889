# A Windows program's folder, laid out as Qt's windeployqt lays it out: beside the program, the Qt plug-ins it
# loads (platform and style) in their own folders, and every library that the program and the plug-ins import,
# directly or through each other: Qt's and the compiler's runtime. The system's own libraries are on every Windows,
# so a machine with nothing else installed runs the folder. Each Qt program of the build gets its folder in the
# build tree, so it runs there as well;
#   cmake --install BUILD --prefix FOLDER
# makes the folder a user copies, with flashdock.exe alone.

# Where the compiler keeps its runtime libraries (libstdc++, libgcc, winpthread), as it finds them itself.
set(library_dirs $<TARGET_FILE_DIR:Qt6::Core>)
foreach(runtime_library libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_library}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not find ${runtime_library}")
    endif()
    file(REAL_PATH ${runtime_path} runtime_path)
    get_filename_component(runtime_dir ${runtime_path} DIRECTORY)
    list(APPEND library_dirs ${runtime_dir})
endforeach()
set(FLASHDOCK_FOLDER_SETTINGS ${PROJECT_BINARY_DIR}/WindowsFolderSettings.cmake)
file(GENERATE OUTPUT ${FLASHDOCK_FOLDER_SETTINGS} CONTENT "\
set(FLASHDOCK_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(FLASHDOCK_STRIP \"${CMAKE_STRIP}\")
set(FLASHDOCK_PLUGINS \"$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>;$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>\")
set(FLASHDOCK_LIBRARY_DIRS \"${library_dirs}\")
")
set(FLASHDOCK_FOLDER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WindowsLibraries.cmake)

# Puts the plug-ins and the libraries beside `target` each time it is linked.
function(flashdock_windows_folder target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DFLASHDOCK_FOLDER_SETTINGS=${FLASHDOCK_FOLDER_SETTINGS}
            -DFLASHDOCK_PROGRAM=$<TARGET_FILE:${target}> -DFLASHDOCK_FOLDER=$<TARGET_FILE_DIR:${target}>
            -P ${FLASHDOCK_FOLDER_SCRIPT}
        VERBATIM)
endfunction()

flashdock_windows_folder(flashdock)
install(TARGETS flashdock RUNTIME DESTINATION .)
install(CODE "
    set(FLASHDOCK_FOLDER_SETTINGS \"${FLASHDOCK_FOLDER_SETTINGS}\")
    set(FLASHDOCK_PROGRAM \"$<TARGET_FILE:flashdock>\")
    set(FLASHDOCK_FOLDER \"\${CMAKE_INSTALL_PREFIX}\")
    include(\"${FLASHDOCK_FOLDER_SCRIPT}\")
")
