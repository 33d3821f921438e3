# The program's export table: a .def file listed at build time from the
# library's symbols and the headers (cmake/export_list.py says what goes in)
# and handed to the linker, so the program exports its framework's factories,
# the descriptor builder API and the device globals under the compiler's own
# decorated names, and nothing else of the library.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(tolvex_export_framework target)
    set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.def")
    set(script "${CMAKE_SOURCE_DIR}/cmake/export_list.py")
    # The toolchain's demangler sits beside its nm.
    string(REGEX REPLACE "nm$" "c++filt" filt "${CMAKE_NM}")
    # 32-bit Windows symbols carry a leading underscore that export names do not.
    set(underscore "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(underscore --strip-underscore)
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.h")
    add_custom_command(
        OUTPUT "${def}"
        COMMAND Python3::Interpreter "${script}" --nm "${CMAKE_NM}" --filt "${filt}"
                --library "$<TARGET_FILE:tolvex>" --src "${CMAKE_SOURCE_DIR}/src" ${underscore}
                --out "${def}"
        DEPENDS tolvex "${script}" ${headers}
        COMMENT "Listing the program's exports")
    # Listed as a source, the list is made before the program links; the
    # linker takes it as an input file.
    target_sources(${target} PRIVATE "${def}")
    target_link_options(${target} PRIVATE "${def}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${def}")
endfunction()
