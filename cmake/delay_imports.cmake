# Delay-import libraries for the system libraries that Windows does not
# always load from its own folder. A library named in the program's import
# table is loaded before the program's first instruction, by the plain
# search order, which begins with the program's own folder: a copy of the
# program run from the temporary folder (the update step) would take a
# planted VERSION.dll from there. Bound at the first call instead, these go
# through the program's own loader hook, which names the system folder (see
# src/app/system_libraries_win.cpp); the libraries that the system always
# takes from its own folder (its known libraries) stay ordinary imports.
#
# tolvex_delay_import_libs(OUT lib...) sets OUT to the delay-import
# libraries made from the toolchain's import libraries lib... (made once at
# configure time, from the functions those libraries list).
#
# The i686 linker drops the code of an import-library member whose function
# is named by no other object file, and counts only the import slot as used:
# a delay-import member's slot points at that code (its loader thunk), so the
# first call through the slot jumped to address 0. There each library gets an
# object that names every thunk of its delay library, linked in whole, which
# keeps them all (about fifty bytes a function).
function(tolvex_delay_import_libs out)
    string(REGEX REPLACE "nm$" "dlltool" dlltool "${CMAKE_NM}")
    set(folder "${CMAKE_BINARY_DIR}/delay_imports")
    file(MAKE_DIRECTORY "${folder}")
    # i686 import names are stdcall-decorated ("VerQueryValueA@16"): the
    # symbol keeps the decoration, the name looked up in the library not.
    set(kill_at "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(kill_at --kill-at)
    endif()
    set(made)
    foreach(lib IN LISTS ARGN)
        find_library(import_${lib} NAMES lib${lib}.a REQUIRED)
        set(delay "${folder}/lib${lib}_delay.a")
        if(NOT EXISTS "${delay}")
            execute_process(COMMAND "${CMAKE_NM}" "${import_${lib}}" OUTPUT_VARIABLE symbols
                            RESULT_VARIABLE rc)
            if(NOT rc EQUAL 0)
                message(FATAL_ERROR "nm failed on ${import_${lib}}")
            endif()
            string(REGEX MATCHALL "I __imp__?[A-Za-z0-9_@]+" entries "${symbols}")
            set(def "LIBRARY ${lib}.dll\nEXPORTS\n")
            foreach(entry IN LISTS entries)
                if(CMAKE_SIZEOF_VOID_P EQUAL 4)
                    string(REGEX REPLACE "^I __imp__" "" name "${entry}")
                else()
                    string(REGEX REPLACE "^I __imp_" "" name "${entry}")
                endif()
                string(APPEND def "${name}\n")
            endforeach()
            file(WRITE "${folder}/${lib}.def" "${def}")
            execute_process(COMMAND "${dlltool}" ${kill_at} --input-def "${folder}/${lib}.def"
                                    --dllname ${lib}.dll --output-delaylib "${delay}"
                            RESULT_VARIABLE rc)
            if(NOT rc EQUAL 0)
                message(FATAL_ERROR "dlltool could not make ${delay}")
            endif()
        endif()
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            tolvex_delay_thunk_keeper(keeper "${delay}" "${folder}/${lib}_thunks")
            list(APPEND made "${keeper}")
        endif()
        list(APPEND made "${delay}")
    endforeach()
    set(${out} "${made}" PARENT_SCOPE)
endfunction()

# tolvex_delay_thunk_keeper(OUT DELAY_LIB BASE) sets OUT to an object made
# once from BASE.s that holds the address of every thunk DELAY_LIB defines.
function(tolvex_delay_thunk_keeper out delay base)
    set(object "${base}.obj")
    if(NOT EXISTS "${object}")
        execute_process(COMMAND "${CMAKE_NM}" "${delay}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "nm failed on ${delay}")
        endif()
        string(REGEX MATCHALL " T _[A-Za-z0-9_@]+" thunks "${symbols}")
        set(source "\t.section .rdata$tolvex_thunks,\"dr\"\n")
        foreach(thunk IN LISTS thunks)
            string(REGEX REPLACE "^ T " "" thunk "${thunk}")
            string(APPEND source "\t.long ${thunk}\n")
        endforeach()
        file(WRITE "${base}.s" "${source}")
        execute_process(COMMAND "${CMAKE_C_COMPILER}" -c -x assembler "${base}.s" -o "${object}"
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "could not assemble ${base}.s")
        endif()
    endif()
    set(${out} "${object}" PARENT_SCOPE)
endfunction()
