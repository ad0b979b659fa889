# Checks that a Flashdock program answers --version and --help on the terminal with no display to open a
# window on, as in a package check or an ssh session. Included by PackageTest.cmake, or run alone:
#   cmake -DPROGRAM=<program> -DVERSION_LINE=<expected version line> -P TerminalAnswers.cmake
cmake_minimum_required(VERSION 3.25)

function(check_terminal_answers program version_line)
    foreach(option --version --help)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                --unset=QT_QPA_PLATFORM ${program} ${option}
            RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)
        if(failed)
            message(SEND_ERROR "${program} ${option} failed (${failed}):\n${output}${errors}")
        elseif(option STREQUAL "--version" AND NOT output STREQUAL "${version_line}\n")
            message(SEND_ERROR "${program} --version printed \"${output}\", not \"${version_line}\"")
        elseif(option STREQUAL "--help" AND NOT (output MATCHES "--help" AND output MATCHES "--version"))
            message(SEND_ERROR "${program} --help printed no help on its options:\n${output}")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    check_terminal_answers("${PROGRAM}" "${VERSION_LINE}")
endif()
