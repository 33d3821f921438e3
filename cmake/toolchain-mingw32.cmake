# Cross toolchain for the program: Windows with mingw-w64 and the posix
# thread model, everything linked statically so the .exe stands alone.
# TOLVEX_MINGW_ARCH is i686 for the program itself (the default) or x86_64
# for running the tests on machines whose Wine cannot start 32-bit programs.
if(NOT TOLVEX_MINGW_ARCH)
    set(TOLVEX_MINGW_ARCH i686)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TOLVEX_MINGW_ARCH})

set(TOOLCHAIN_PREFIX ${TOLVEX_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
