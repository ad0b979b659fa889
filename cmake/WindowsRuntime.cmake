# What a Windows program of the build needs beside it to run, laid out as Qt's windeployqt lays it out: the Qt
# plug-ins it loads (platform and style) in their own folders, and every library that the program and the
# plug-ins import, directly or through each other: Qt's and the compiler's runtime. The system's own libraries
# are on every Windows, so a machine with nothing else installed runs such a folder. For the GNU toolchain (the
# cross build, MSYS2); with Visual Studio, Qt's windeployqt does the same. cmake/CopyWindowsRuntime.cmake copies.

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
set(FLASHDOCK_RUNTIME_SETTINGS ${PROJECT_BINARY_DIR}/WindowsRuntimeSettings.cmake)
file(GENERATE OUTPUT ${FLASHDOCK_RUNTIME_SETTINGS} CONTENT "\
set(FLASHDOCK_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(FLASHDOCK_STRIP \"${CMAKE_STRIP}\")
set(FLASHDOCK_PLUGINS \"$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>;$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>\")
set(FLASHDOCK_LIBRARY_DIRS \"${library_dirs}\")
")
set(FLASHDOCK_RUNTIME_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CopyWindowsRuntime.cmake)

# Puts the runtime beside `target` in the build tree each time it is linked, so it runs there as well.
function(flashdock_windows_runtime target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DFLASHDOCK_RUNTIME_SETTINGS=${FLASHDOCK_RUNTIME_SETTINGS}
            -DFLASHDOCK_PROGRAM=$<TARGET_FILE:${target}> -DFLASHDOCK_FOLDER=$<TARGET_FILE_DIR:${target}>
            -P ${FLASHDOCK_RUNTIME_SCRIPT}
        VERBATIM)
endfunction()

# Installs `target` at the top of the install folder with its runtime beside it.
function(flashdock_install_with_windows_runtime target)
    install(TARGETS ${target} RUNTIME DESTINATION .)
    install(CODE "
        set(FLASHDOCK_RUNTIME_SETTINGS \"${FLASHDOCK_RUNTIME_SETTINGS}\")
        set(FLASHDOCK_PROGRAM \"$<TARGET_FILE:${target}>\")
        set(FLASHDOCK_FOLDER \"\${CMAKE_INSTALL_PREFIX}\")
        include(\"${FLASHDOCK_RUNTIME_SCRIPT}\")
    ")
endfunction()
