# The program's version record, from the project's version: on Windows a VERSIONINFO resource in the
# resource script (with the manifest and the icon); elsewhere the same bytes, laid out as Windows lays out
# a VS_VERSIONINFO holding only its fixed part, embedded as the program's resource of type 16, id 1.

# Fixed-part fields shared by both forms of the record.
set(FLASHDOCK_VERSION_FILEFLAGSMASK 0x3F) # VS_FFI_FILEFLAGSMASK
set(FLASHDOCK_VERSION_FILEFLAGS 0x0)
set(FLASHDOCK_VERSION_FILEOS 0x40004) # VOS_NT_WINDOWS32
set(FLASHDOCK_VERSION_FILETYPE 0x1) # VFT_APP
set(FLASHDOCK_VERSION_FILESUBTYPE 0x0)

# Splits a dotted version into its four 16-bit numbers (major, minor, release, build), missing ones 0.
function(flashdock_version_numbers out version)
    string(REPLACE "." ";" numbers "${version}")
    list(LENGTH numbers count)
    while(count LESS 4)
        list(APPEND numbers 0)
        math(EXPR count "${count} + 1")
    endwhile()
    foreach(number IN LISTS numbers)
        if(NOT number MATCHES "^[0-9]+$" OR number GREATER 65535)
            message(FATAL_ERROR "Version ${version}: each number must be a whole number from 0 to 65535")
        endif()
    endforeach()
    set(${out} ${numbers} PARENT_SCOPE)
endfunction()

flashdock_version_numbers(FLASHDOCK_FILE_VERSION_NUMBERS "${PROJECT_VERSION}")
flashdock_version_numbers(FLASHDOCK_PRODUCT_VERSION_NUMBERS "${FLASHDOCK_PRODUCT_VERSION}")

# `value` as `count` little-endian bytes in C notation.
function(flashdock_le_bytes out value count)
    set(bytes)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        math(EXPR byte "((${value}) >> (8 * ${index})) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
        list(APPEND bytes ${byte})
    endforeach()
    set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# A version as two 32-bit words: major and minor in the first, release and build in the second, the
# earlier number in the high half.
function(flashdock_version_bytes out numbers)
    list(GET numbers 0 major)
    list(GET numbers 1 minor)
    list(GET numbers 2 release)
    list(GET numbers 3 build)
    flashdock_le_bytes(first "(${major} << 16) | ${minor}" 4)
    flashdock_le_bytes(second "(${release} << 16) | ${build}" 4)
    set(${out} ${first} ${second} PARENT_SCOPE)
endfunction()

# The record: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its terminator,
# padding to 32 bits, then the thirteen 32-bit words of the fixed part.
function(flashdock_version_record_bytes out)
    flashdock_le_bytes(record 92 2)
    flashdock_le_bytes(value_length 52 2)
    flashdock_le_bytes(type 0 2)
    list(APPEND record ${value_length} ${type})
    string(HEX "VS_VERSION_INFO" key)
    string(REGEX MATCHALL ".." key_characters "${key}")
    foreach(character IN LISTS key_characters)
        list(APPEND record 0x${character} 0x0)
    endforeach()
    flashdock_le_bytes(terminator_and_padding 0 4)
    flashdock_le_bytes(signature 0xFEEF04BD 4)
    flashdock_le_bytes(structure_version 0x00010000 4)
    flashdock_version_bytes(file_version "${FLASHDOCK_FILE_VERSION_NUMBERS}")
    flashdock_version_bytes(product_version "${FLASHDOCK_PRODUCT_VERSION_NUMBERS}")
    list(APPEND record ${terminator_and_padding} ${signature} ${structure_version} ${file_version} ${product_version})
    foreach(field FILEFLAGSMASK FILEFLAGS FILEOS FILETYPE FILESUBTYPE)
        flashdock_le_bytes(field_bytes ${FLASHDOCK_VERSION_${field}} 4)
        list(APPEND record ${field_bytes})
    endforeach()
    flashdock_le_bytes(no_date 0 8)
    list(APPEND record ${no_date})
    list(JOIN record ", " joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# The resource script, for the Windows program and the Windows tests.
string(REPLACE ";" "," FLASHDOCK_RC_FILEVERSION "${FLASHDOCK_FILE_VERSION_NUMBERS}")
string(REPLACE ";" "," FLASHDOCK_RC_PRODUCTVERSION "${FLASHDOCK_PRODUCT_VERSION_NUMBERS}")
string(REPLACE ";" "." FLASHDOCK_MANIFEST_VERSION "${FLASHDOCK_FILE_VERSION_NUMBERS}")
set(FLASHDOCK_RESOURCE_DIR ${PROJECT_BINARY_DIR}/resources)
configure_file(${PROJECT_SOURCE_DIR}/resources/flashdock.manifest.in ${FLASHDOCK_RESOURCE_DIR}/flashdock.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/flashdock.rc.in ${FLASHDOCK_RESOURCE_DIR}/flashdock.rc @ONLY)
set(FLASHDOCK_RESOURCE_SCRIPT ${FLASHDOCK_RESOURCE_DIR}/flashdock.rc)

# The resource table of the program's own module where program files carry no resources.
if(NOT WIN32)
    flashdock_version_record_bytes(FLASHDOCK_VERSION_RECORD_BYTES)
    configure_file(${PROJECT_SOURCE_DIR}/platform/ProgramResources.cpp.in
        ${PROJECT_BINARY_DIR}/generated/ProgramResources.cpp @ONLY)
    set(FLASHDOCK_PROGRAM_RESOURCES ${PROJECT_BINARY_DIR}/generated/ProgramResources.cpp)
endif()
