# One GoogleTest executable per folder under tests/. In the Windows build the
# tests run through Wine (CMAKE_CROSSCOMPILING_EMULATOR, set by the build
# script); each writes its results as XML for the closing summary.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
# Tests derive from the program's classes, which carry no type information:
# build them, and GoogleTest with them, without RTTI as well.
foreach(gtest_target gtest gtest_main gmock gmock_main)
    target_compile_options(${gtest_target} PRIVATE -fno-rtti)
    target_compile_definitions(${gtest_target} PUBLIC GTEST_HAS_RTTI=0)
endforeach()

enable_testing()
set(TOLVEX_RESULTS_DIR "${CMAKE_BINARY_DIR}/test-results")
file(MAKE_DIRECTORY "${TOLVEX_RESULTS_DIR}")

if(TOLVEX_WINDOWS)
    set(TOLVEX_TEST_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
    set(TOLVEX_TEST_BINARY_DIR "Z:${CMAKE_BINARY_DIR}")
else()
    set(TOLVEX_TEST_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
    set(TOLVEX_TEST_BINARY_DIR "${CMAKE_BINARY_DIR}")
endif()

set(TOLVEX_POINTER_TEST_DIRS uik widgets views objwin gen app)
set(TOLVEX_DATA_FOLDER_TEST_DIRS app)
file(GLOB TEST_DIRS LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/tests/*")
foreach(dir IN LISTS TEST_DIRS)
    get_filename_component(name "${dir}" NAME)
    if(NOT IS_DIRECTORY "${dir}" OR name STREQUAL "fuzz" OR name STREQUAL "fixtures")
        continue()
    endif()
    file(GLOB files CONFIGURE_DEPENDS "${dir}/*.cpp")
    tolvex_select_sources(files ${files})
    set(sources "")
    set(ref_libs "")
    foreach(f IN LISTS files)
        tolvex_reference_libs("${f}" libs)
        # The references are native 64-bit libraries only.
        if(libs AND (TOLVEX_WINDOWS OR TOLVEX_NATIVE32))
            continue()
        endif()
        list(APPEND sources "${f}")
        list(APPEND ref_libs ${libs})
    endforeach()
    if(NOT sources)
        continue()
    endif()
    set(target test_${name})
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${TOLVEX_WARNINGS} -fno-rtti)
    target_compile_definitions(${target} PRIVATE
        TOLVEX_SOURCE_DIR="${TOLVEX_TEST_SOURCE_DIR}"
        TOLVEX_BINARY_DIR="${TOLVEX_TEST_BINARY_DIR}")
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/tools")
    target_link_libraries(${target} PRIVATE tolvex ${TOLVEX_DEVSIM_CORE} ${ref_libs} GTest::gmock GTest::gtest_main)
    if(TOLVEX_WINDOWS)
        tolvex_link_resources(${target})
    endif()
    add_test(NAME ${target}
             COMMAND ${target} --gtest_output=xml:${TOLVEX_TEST_BINARY_DIR}/test-results/${target}.xml)
    set_tests_properties(${target} PROPERTIES WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" TIMEOUT 900)
    set(environment "")
    # Native tests' files go to a folder of their build folder's own, so that
    # two build folders' runs side by side never meet in one /tmp file (the
    # Windows tests have their prefix's own temporary folder).
    if(NOT TOLVEX_WINDOWS)
        set(temp_dir "${CMAKE_BINARY_DIR}/test-tmp/${target}/")
        file(MAKE_DIRECTORY "${temp_dir}")
        list(APPEND environment "TEST_TMPDIR=${temp_dir}")
    endif()
    # A user-mode emulator runs the 32-bit tests but cannot start the test
    # program again: their death tests fork instead (tests/death_test_style.h).
    if(TOLVEX_NATIVE32 AND CMAKE_CROSSCOMPILING_EMULATOR)
        list(APPEND environment TOLVEX_EMULATED=1)
    endif()
    if(environment)
        set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    # These folders' GUI tests move the one pointer of the shared display
    # (SetCursorPos) or need the keyboard focus: run them one at a time, or
    # each takes the other's. The data-folder ones change or use the
    # prefix's per-user data folder (and its registry value): never two at once.
    set(locks "")
    if(TOLVEX_WINDOWS AND name IN_LIST TOLVEX_POINTER_TEST_DIRS)
        list(APPEND locks display_pointer)
    endif()
    if(TOLVEX_WINDOWS AND name IN_LIST TOLVEX_DATA_FOLDER_TEST_DIRS)
        list(APPEND locks wine_data_folder)
    endif()
    if(locks)
        set_tests_properties(${target} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endforeach()

# The object windows', the generator's and the program's GUI tests share the
# widget tests' Wine helpers.
if(TOLVEX_WINDOWS)
    foreach(target test_objwin test_gen test_app)
        if(TARGET ${target})
            target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/widgets/widget_gui.cpp")
        endif()
    endforeach()
    # The program's Windows tests share the check programs' process helpers.
    if(TARGET test_app)
        target_sources(test_app PRIVATE "${CMAKE_SOURCE_DIR}/tools/common/test_support_win.cpp")
    endif()
    # The service icon test draws the sprite sheets the toolkit's tests draw.
    if(TARGET test_gen)
        target_sources(test_gen PRIVATE "${CMAKE_SOURCE_DIR}/tests/uik/png_fixtures.cpp")
    endif()
endif()
