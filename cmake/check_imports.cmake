# Checks the program file's import table (objdump -p): it imports only
# Windows' own libraries, so it starts on a machine where nothing else is
# installed; and the libraries it names for loading at start are ones the
# system always takes from its own folder (its known libraries), so that no
# library beside the program file is loaded before its first instruction.
# The others are delay imports, bound from the system folder. Prints the
# import list.
# Run with -DOBJDUMP=... -DNM=... -DPROGRAM=... -P.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()

# Windows' known libraries: loaded at start from the system folder only.
set(known advapi32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 user32 ws2_32)
# Windows' own libraries that a program may take only as delay imports.
set(delayed comctl32 crypt32 dbghelp iphlpapi version winmm wininet wintrust)

string(FIND "${table}" "The Import Tables" imports_at)
if(imports_at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no import table")
endif()
string(SUBSTRING "${table}" ${imports_at} -1 table)
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${table}")
set(at_start)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    list(APPEND at_start "${name}")
endforeach()

# The linker leaves the delay imports out of the file's directory; each has
# a descriptor named after its delay-import library (lib<name>_delay.a).
execute_process(COMMAND "${NM}" "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "__DELAY_IMPORT_DESCRIPTOR_[A-Za-z0-9_]*_lib[a-z0-9]+_delay_a" descriptors
       "${symbols}")
set(at_first_call)
foreach(descriptor IN LISTS descriptors)
    string(REGEX REPLACE "^.*_lib([a-z0-9]+)_delay_a$" "\\1" name "${descriptor}")
    list(APPEND at_first_call "${name}")
endforeach()

set(faults)
foreach(name IN LISTS at_start)
    if(name IN_LIST delayed)
        list(APPEND faults "loaded at start, by the plain search: ${name}.dll")
    elseif(NOT name IN_LIST known)
        list(APPEND faults "not one of Windows' own libraries: ${name}.dll")
    endif()
endforeach()
foreach(name IN LISTS at_first_call)
    if(NOT name IN_LIST delayed AND NOT name IN_LIST known)
        list(APPEND faults "not one of Windows' own libraries: ${name}.dll")
    endif()
endforeach()
list(JOIN at_start " " start_list)
list(JOIN at_first_call " " delay_list)
message(STATUS "imports at start: ${start_list}")
message(STATUS "imports at first call: ${delay_list}")
if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()
