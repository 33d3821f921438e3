# The Windows console programs of the end-to-end tests (tools/NAME/NAME.cpp)
# and their cases: each case starts the native simulated device on a free
# loopback port and runs tools/NAME/e2e.sh CASE against it under Wine. A case
# that cannot run here exits 77 and counts as skipped.
set(TOLVEX_DEVSIM_PROGRAM "${CMAKE_SOURCE_DIR}/build/native/tools/devsim/devsim"
    CACHE FILEPATH "The simulated device of the native build, for end-to-end tests")

#   tolvex_e2e_program(NAME PREFIX CASES case... [LIBS lib...])
# builds NAME against the program's library (and LIBS) and adds the test
# PREFIX_case for every case.
function(tolvex_e2e_program name prefix)
    cmake_parse_arguments(E2E "" "" "CASES;LIBS" ${ARGN})
    add_executable(${name} ${name}.cpp)
    target_compile_options(${name} PRIVATE ${TOLVEX_WARNINGS})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools")
    target_link_libraries(${name} PRIVATE tolvex ${E2E_LIBS})
    foreach(case IN LISTS E2E_CASES)
        add_test(NAME ${prefix}_${case}
                 COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/e2e.sh" ${case}
                         "${TOLVEX_DEVSIM_PROGRAM}" "$<TARGET_FILE:${name}>"
                         "${CMAKE_BINARY_DIR}/test-results" ${CMAKE_CROSSCOMPILING_EMULATOR})
        set_tests_properties(${prefix}_${case} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
    endforeach()
endfunction()
