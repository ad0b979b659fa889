# Checks that a Flashdock program answers on the terminal with no display to open a window on, as in a package
# check or an ssh session: --version and --help, also after one of Qt's own options, and an unknown option
# with a one-line error and status 2. Included by PackageTest.cmake, or run alone:
#   cmake -DPROGRAM=<program> -DVERSION_LINE=<expected version line> -P TerminalAnswers.cmake
cmake_minimum_required(VERSION 3.25)

# Runs the program with the arguments that follow it, with no display; sets RESULT, OUTPUT and
# ERRORS in the caller.
function(run_without_display program)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            --unset=QT_QPA_PLATFORM ${program} ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 30)
    set(RESULT "${result}" PARENT_SCOPE)
    set(OUTPUT "${output}" PARENT_SCOPE)
    set(ERRORS "${errors}" PARENT_SCOPE)
endfunction()

function(check_terminal_answers program version_line)
    # -reverse is Qt's, not the letters of -v; -stylesheet takes its value, which holds an h.
    foreach(arguments "--version" "-reverse;--version" "-stylesheet;h.qss;-v")
        run_without_display(${program} ${arguments})
        if(RESULT OR NOT OUTPUT STREQUAL "${version_line}\n")
            message(SEND_ERROR "${program} ${arguments} failed (${RESULT}) or printed \"${OUTPUT}${ERRORS}\", "
                "not \"${version_line}\"")
        endif()
    endforeach()

    run_without_display(${program} --help)
    if(RESULT OR NOT (OUTPUT MATCHES "--help" AND OUTPUT MATCHES "--version"))
        message(SEND_ERROR "${program} --help failed (${RESULT}) or printed no help on its options:\n${OUTPUT}${ERRORS}")
    endif()

    run_without_display(${program} --bogus)
    string(REGEX MATCHALL "\n" lines "${ERRORS}")
    list(LENGTH lines line_count)
    if(NOT RESULT EQUAL 2 OR NOT OUTPUT STREQUAL "" OR NOT line_count EQUAL 1 OR NOT ERRORS MATCHES "'--bogus'.*--help")
        message(SEND_ERROR "${program} --bogus ended with ${RESULT} and printed \"${OUTPUT}\" and \"${ERRORS}\", "
            "not one line on its error stream naming the option and --help, with status 2")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    check_terminal_answers("${PROGRAM}" "${VERSION_LINE}")
endif()
