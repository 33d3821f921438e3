# The program's resource script, compiled by windres into one object that the
# program and every Windows test program link. The bitmaps it names are drawn
# at build time by tools/bitmaps/draw_bitmaps.py into the build folder.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TOLVEX_RESOURCE_DIR "${CMAKE_BINARY_DIR}/resources")
set(TOLVEX_RESOURCE_SCRIPT "${CMAKE_SOURCE_DIR}/src/app/resources/tolvex.rc")
set(TOLVEX_BITMAP_DRAWER "${CMAKE_SOURCE_DIR}/tools/bitmaps/draw_bitmaps.py")
set(TOLVEX_RESOURCE_OBJECT "${TOLVEX_RESOURCE_DIR}/tolvex_rc.obj")

add_custom_command(
    OUTPUT "${TOLVEX_RESOURCE_DIR}/bitmaps.stamp"
    COMMAND Python3::Interpreter "${TOLVEX_BITMAP_DRAWER}" "${TOLVEX_RESOURCE_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${TOLVEX_RESOURCE_DIR}/bitmaps.stamp"
    DEPENDS "${TOLVEX_BITMAP_DRAWER}" "${CMAKE_SOURCE_DIR}/tools/bitmaps/widget_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/pane_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/table_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/tablepane_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/view_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/launcher_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/section_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/main_bitmaps.py"
            "${CMAKE_SOURCE_DIR}/tools/bitmaps/app_bitmaps.py"
    COMMENT "Drawing the bitmap resources")
add_custom_command(
    OUTPUT "${TOLVEX_RESOURCE_DIR}/credits.txt"
    COMMAND ${CMAKE_COMMAND} -DOUT="${TOLVEX_RESOURCE_DIR}/credits.txt"
            -P "${CMAKE_SOURCE_DIR}/cmake/gather_credits.cmake"
    DEPENDS "${CMAKE_SOURCE_DIR}/cmake/gather_credits.cmake"
    COMMENT "Gathering the licence notices")
add_custom_command(
    OUTPUT "${TOLVEX_RESOURCE_OBJECT}"
    COMMAND ${CMAKE_RC_COMPILER} -I "${TOLVEX_RESOURCE_DIR}" -i "${TOLVEX_RESOURCE_SCRIPT}"
            -o "${TOLVEX_RESOURCE_OBJECT}"
    DEPENDS "${TOLVEX_RESOURCE_SCRIPT}" "${TOLVEX_RESOURCE_DIR}/bitmaps.stamp"
            "${TOLVEX_RESOURCE_DIR}/credits.txt"
    COMMENT "Compiling the resource script")
add_custom_target(tolvex_resources DEPENDS "${TOLVEX_RESOURCE_OBJECT}")
set_source_files_properties("${TOLVEX_RESOURCE_OBJECT}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)

# Links the resources into a Windows program.
function(tolvex_link_resources target)
    target_sources(${target} PRIVATE "${TOLVEX_RESOURCE_OBJECT}")
    add_dependencies(${target} tolvex_resources)
endfunction()
