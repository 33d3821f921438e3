# libFuzzer targets: one program per tests/fuzz/fuzz_*.cpp, over the
# portable library built with coverage instrumentation. A target may compare
# with a reference library (libpng) as the native tests do. Like the tests,
# targets may derive from the program's classes, which carry no type
# information.
file(GLOB FUZZ_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp")
foreach(f IN LISTS FUZZ_FILES)
    get_filename_component(name "${f}" NAME_WE)
    add_executable(${name} "${f}")
    target_compile_options(${name} PRIVATE ${TOLVEX_WARNINGS} -fno-rtti)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/tools")
    target_compile_definitions(${name} PRIVATE TOLVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    tolvex_reference_libs("${f}" ref_libs)
    target_link_libraries(${name} PRIVATE tolvex ${TOLVEX_DEVSIM_CORE} ${ref_libs})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
