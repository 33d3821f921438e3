# Checks the program file's export table (objdump -p): the device globals
# and the framework's factories under the compiler's own decorated names.
# Run with -DOBJDUMP=... -DPROGRAM=... -P.
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
set(expected
    boardName boardArch boardFamily daughter blCaps
    _Z9getLooperv
    _Z16getGlobalHandlerv
    _Z13createHandlerP13IHandlerHooksj
    _Z18createMessageEventRKN2kx7messageE
    _Z18createContainerMapPFPvRKN2kx7messageEEPKjb)
foreach(name IN LISTS expected)
    if(NOT table MATCHES "\\] ${name}\n")
        message(FATAL_ERROR "not exported: ${name}")
    endif()
endforeach()
# Names decorated the way another compiler does it never appear.
if(table MATCHES "\\] \\?")
    message(FATAL_ERROR "an export carries another compiler's decoration")
endif()
message(STATUS "exports ok")
