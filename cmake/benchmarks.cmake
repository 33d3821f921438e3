# Benchmarks: one program per bench/bench_*.cpp. They are built with the
# tests so they keep compiling, and the native build runs each once on a small
# input as a test so they keep working (nothing is timed there); tools/bench.sh
# runs them for their figures from an optimised native build. A program built
# on Google Benchmark's main runs each case for one iteration; any other takes
# --once.
if(TOLVEX_WINDOWS)
    set(BENCH_SRC "${TOLVEX_DEPS_DIR}/src/benchmark")
    if(EXISTS "${BENCH_SRC}/CMakeLists.txt")
        set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
        set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
        set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
        set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
        # Its feature checks cannot run their programs in a cross build, so
        # each one that compiles warns that it may be wrong. The two that
        # mingw-w64 has are given instead (the POSIX regular expressions,
        # which it lacks, are still checked and found missing).
        set(HAVE_STD_REGEX 1)
        set(HAVE_STEADY_CLOCK 1)
        add_subdirectory("${BENCH_SRC}" "${CMAKE_BINARY_DIR}/benchmark" EXCLUDE_FROM_ALL)
    endif()
else()
    find_package(benchmark QUIET)
endif()

if(NOT TARGET benchmark::benchmark)
    message(STATUS "Google Benchmark not found: benchmarks are not built")
    return()
endif()

file(GLOB BENCH_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/bench_*.cpp")
foreach(f IN LISTS BENCH_FILES)
    tolvex_is_windows_only("${f}" winonly)
    tolvex_reference_libs("${f}" libs)
    if((winonly AND NOT TOLVEX_WINDOWS) OR (libs AND TOLVEX_WINDOWS))
        continue()
    endif()
    get_filename_component(name "${f}" NAME_WE)
    add_executable(${name} "${f}")
    # Without RTTI, as the program and the tests: a benchmark may derive from
    # the program's classes.
    target_compile_options(${name} PRIVATE ${TOLVEX_WARNINGS} -fno-rtti)
    target_compile_definitions(${name} PRIVATE TOLVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools")
    target_link_libraries(${name} PRIVATE tolvex ${TOLVEX_DEVSIM_CORE} ${libs} benchmark::benchmark)
    if(TOLVEX_WINDOWS)
        # Windows benchmarks that show windows need the program's bitmaps.
        tolvex_link_resources(${name})
    endif()
    if(NOT TOLVEX_WINDOWS)
        file(STRINGS "${f}" google_main REGEX "BENCHMARK_MAIN")
        if(google_main)
            set(once_args --benchmark_min_time=0)
        else()
            set(once_args --once)
        endif()
        add_test(NAME ${name} COMMAND ${name} ${once_args})
        set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" TIMEOUT 300)
    endif()
endforeach()
