# Gathers the licence notices of the libraries linked into the program (zlib,
# TomsFastMath, the mingw-w64 runtime and the GCC runtime libraries) from the
# build machine's package documentation into one text, the "STRING" 102
# resource that Show Credits displays. Run as: cmake -DOUT=file -P this.
set(notices
    "zlib|/usr/share/doc/libz-mingw-w64/copyright"
    "TomsFastMath|/usr/share/doc/libtfm1/copyright"
    "mingw-w64 runtime|/usr/share/doc/mingw-w64-common/copyright"
    "GCC runtime libraries|/usr/share/doc/gcc-mingw-w64-base/copyright")
set(text "Tolvex uses the following libraries.\n")
foreach(entry IN LISTS notices)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    string(APPEND text "\n==== ${name} ====\n\n")
    if(EXISTS "${file}")
        file(READ "${file}" notice)
        string(APPEND text "${notice}")
    else()
        string(APPEND text "(notice not found on the build machine: ${file})\n")
    endif()
endforeach()
# Rewritten only when it changed, so the resource script is not recompiled.
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUT}" "${text}")
endif()
