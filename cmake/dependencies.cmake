# Libraries the program and its tests use. zlib and TomsFastMath are the
# program's own dependencies; OpenSSL, libvterm, libpng and node are test-only
# references for the native build.
set(TOLVEX_SYSTEM_LIBS "")

if(TOLVEX_WINDOWS)
    list(APPEND CMAKE_PREFIX_PATH "${TOLVEX_DEPS_DIR}/mingw-${TOLVEX_MINGW_ARCH}")
    find_library(TOLVEX_TFM_LIB tfm PATHS "${TOLVEX_DEPS_DIR}/mingw-${TOLVEX_MINGW_ARCH}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_path(TOLVEX_TFM_INCLUDE tfm.h PATHS "${TOLVEX_DEPS_DIR}/mingw-${TOLVEX_MINGW_ARCH}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    # The static library, never the import library of a zlib1.dll: the
    # program file stands alone and imports only Windows' own libraries.
    find_library(TOLVEX_Z_STATIC_LIB NAMES libz.a REQUIRED)
    list(APPEND TOLVEX_SYSTEM_LIBS ${TOLVEX_Z_STATIC_LIB})
    if(TOLVEX_TFM_LIB)
        list(APPEND TOLVEX_SYSTEM_LIBS ${TOLVEX_TFM_LIB})
        include_directories(SYSTEM "${TOLVEX_TFM_INCLUDE}")
    endif()
    # The libraries that the system may look for beside the program are
    # bound at their first call, from the system folder (delay_imports.cmake).
    include(cmake/delay_imports.cmake)
    tolvex_delay_import_libs(TOLVEX_DELAY_LIBS wininet wintrust crypt32 version dbghelp iphlpapi
                             comctl32 winmm)
    list(APPEND TOLVEX_SYSTEM_LIBS ${TOLVEX_DELAY_LIBS} ws2_32 comdlg32 shell32 ole32 oleaut32 uuid
         gdi32 user32 advapi32)
else()
    find_package(ZLIB REQUIRED)
    list(APPEND TOLVEX_SYSTEM_LIBS ZLIB::ZLIB)
    find_library(TOLVEX_TFM_LIB tfm)
    if(TOLVEX_TFM_LIB)
        list(APPEND TOLVEX_SYSTEM_LIBS ${TOLVEX_TFM_LIB})
    endif()
    # libpng is the PNG reader's reference in the fuzz build as well.
    find_package(PNG)
    if(NOT TOLVEX_FUZZ)
        find_package(OpenSSL)
        find_library(TOLVEX_VTERM_LIB vterm)
    endif()
endif()
