# Copies a Windows program's runtime beside it (cmake/WindowsRuntime.cmake): into FLASHDOCK_FOLDER the Qt
# plug-ins, each into the folder named as the one it comes from (platforms, styles), and every library that
# FLASHDOCK_PROGRAM and the plug-ins import, directly or through each other, found in FLASHDOCK_LIBRARY_DIRS.
# The settings come from FLASHDOCK_RUNTIME_SETTINGS. The import tables are read with the cross toolchain's
# objdump. Windows matches library names without regard to case (Qt6Core.dll may be imported as QT6CORE.dll),
# which CMake's own file(GET_RUNTIME_DEPENDENCIES) does not do on a Linux host. A library found nowhere there is
# the system's own.
include(${FLASHDOCK_RUNTIME_SETTINGS})

set(copies) # every file copied, where it now is
foreach(plugin IN LISTS FLASHDOCK_PLUGINS)
    get_filename_component(plugin_dir ${plugin} DIRECTORY)
    get_filename_component(plugin_kind ${plugin_dir} NAME)
    get_filename_component(plugin_name ${plugin} NAME)
    file(INSTALL ${plugin} DESTINATION ${FLASHDOCK_FOLDER}/${plugin_kind} MESSAGE_LAZY)
    list(APPEND copies ${FLASHDOCK_FOLDER}/${plugin_kind}/${plugin_name})
endforeach()

# Each library of the folders under its name in lower case; the first folder that has it wins.
foreach(dir IN LISTS FLASHDOCK_LIBRARY_DIRS)
    file(GLOB dir_libraries "${dir}/*.dll")
    foreach(library IN LISTS dir_libraries)
        get_filename_component(name ${library} NAME)
        string(TOLOWER ${name} name)
        if(NOT DEFINED library_${name})
            set(library_${name} ${library})
        endif()
    endforeach()
endforeach()

set(pending ${FLASHDOCK_PROGRAM} ${FLASHDOCK_PLUGINS})
set(seen)
set(libraries)
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND ${FLASHDOCK_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${FLASHDOCK_OBJDUMP} cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(TOLOWER ${name} name)
        list(FIND seen ${name} known)
        if(NOT known EQUAL -1)
            continue()
        endif()
        list(APPEND seen ${name})
        if(DEFINED library_${name})
            list(APPEND libraries ${library_${name}})
            list(APPEND pending ${library_${name}})
        endif()
    endforeach()
endwhile()

file(INSTALL ${libraries} DESTINATION ${FLASHDOCK_FOLDER} MESSAGE_LAZY)
foreach(library IN LISTS libraries)
    get_filename_component(library_name ${library} NAME)
    list(APPEND copies ${FLASHDOCK_FOLDER}/${library_name})
endforeach()

# `cmake --install --strip` strips the copies as well: Debian's compiler runtime keeps its debugging symbols.
if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${FLASHDOCK_STRIP} --strip-unneeded ${copies} COMMAND_ERROR_IS_FATAL ANY)
endif()
