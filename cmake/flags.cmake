# Compiler flags. The program's code has no exceptions and no RTTI; tests and
# tools may use both. Warnings are errors everywhere.
set(TOLVEX_WARNINGS -Wall -Wextra -Werror)
set(TOLVEX_PROGRAM_FLAGS ${TOLVEX_WARNINGS} -fno-exceptions -fno-rtti)

if(TOLVEX_WINDOWS)
    add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN)
    # Identical-code folding merges functions whose bodies compile alike even
    # when their calling conventions differ (on i686 a thiscall member and a
    # cdecl function): callers of the survivor then pass the wrong register
    # and leave the stack four bytes off. No folding, on every Windows build.
    add_compile_options(-fno-ipa-icf)
    # The crash report names its frames through DbgHelp, and Wine's reads
    # DWARF up to version 4 only (the compiler writes 5 by default).
    add_compile_options(-gdwarf-4)
    # The crash report walks an i686 fault's frames by their frame pointers,
    # which the compiler leaves out there at -O2 by default.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
        add_compile_options(-fno-omit-frame-pointer)
    endif()
elseif(TOLVEX_NATIVE32)
    # 32-bit native code: AddressSanitizer does not run there (nor under
    # qemu), UndefinedBehaviorSanitizer does.
    set(TOLVEX_SAN -fsanitize=undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined)
    add_compile_options(${TOLVEX_SAN} -g)
    add_link_options(${TOLVEX_SAN})
elseif(TOLVEX_FUZZ)
    set(TOLVEX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
        -fno-sanitize-recover=undefined -g -O1)
    add_compile_options(${TOLVEX_FUZZ_FLAGS})
    add_link_options(-fsanitize=address,undefined)
elseif(TOLVEX_SANITIZE)
    set(TOLVEX_SAN -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${TOLVEX_SAN} -g)
    add_link_options(${TOLVEX_SAN})
endif()
