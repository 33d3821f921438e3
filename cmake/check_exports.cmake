# Checks the program file's export table (objdump -p): the device globals,
# the framework's factories and the descriptor builder API under the
# compiler's own decorated names, and nothing of the library's internals.
# Run with -DOBJDUMP=... -DPROGRAM=... -P.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
# The exported names, one a list element.
string(FIND "${table}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no export table")
endif()
string(SUBSTRING "${table}" ${at} -1 table)
string(REPLACE ";" "" table "${table}")
string(REPLACE "\n" ";" lines "${table}")
set(names)
foreach(line IN LISTS lines)
    if(line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
        list(APPEND names "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(LENGTH names count)

set(expected
    # the device globals
    boardName boardArch boardFamily daughter blCaps
    # factories of the framework
    _Z9getLooperv
    _Z11enableDebugb
    _Z11isDebuggingv
    _Z16getGlobalHandlerv
    _Z13createHandlerP13IHandlerHooksj
    _Z18createMessageEventRKN2kx7messageE
    _Z18createContainerMapPFPvRKN2kx7messageEEPKjb
    _Z11createCTypeP6JSNode
    # builders: containers, slots, holders, paths, conditions, predicates
    _Z4cmapPKc
    _Z7sstringPKc
    _Z12smultiStringPKc
    _Z5cenumPKj
    _Z4pathjj
    _Z5scondPKc
    _Z5pslotPKcP9Predicate
    # chained builder calls and binders
    _ZN5CType3addER4Slot
    _ZN4CMap7orderedEb
    _ZN7SNumber2idEN2kx6key_idILj134217728ELi0EEE)
# Internals of the library that are no part of the interface: helpers,
# descriptor readers, members that build nothing, the program shell's own.
set(internal
    _Z8copyTextPKc
    _Z12enumFromNodeP6JSNode
    _Z22setupContainerFromNodeP6JSNode
    _Z18makeNeverPredicatev
    _Z17deriveBoardFamilyRK6stringS1_S1_
    _ZN5CType7realizeEv
    _Z13getDataFolderv)
set(faults)
foreach(name IN LISTS expected)
    if(NOT name IN_LIST names)
        list(APPEND faults "not exported: ${name}")
    endif()
endforeach()
foreach(name IN LISTS internal)
    if(name IN_LIST names)
        list(APPEND faults "exported though internal: ${name}")
    endif()
endforeach()
# Names decorated the way another compiler does it never appear.
foreach(name IN LISTS names)
    if(name MATCHES "^\\?")
        list(APPEND faults "another compiler's decoration: ${name}")
        break()
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "exports ok: ${count} names")
