# The portable layers as 32-bit Linux code (g++ -m32 from g++-multilib), so
# that a pointer, a string and a number are all 4 bytes as in the program's
# i686 build, on machines where that build's tests cannot run. Where 32-bit
# programs do not run, the build script names qemu-i386 as the emulator that
# runs the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# 64-bit file offsets and inode numbers: without them stat and readdir fail
# with EOVERFLOW on file systems whose inode numbers pass 32 bits.
set(CMAKE_C_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(TOLVEX_NATIVE32 ON)
