# The simulated device the demo starts, shared by tools/demo.sh and the
# demo's end-to-end case so that what the case shows is what a newcomer
# sees: the descriptor set with every window its launcher offers served,
# tables with rows included. The set's state file holds the objects of its
# tables and forms, the table service the "Device Table" at 31.1, and a
# folder of files the "Files" window.
#   demo_device_options ROOT FOLDER
# sets the array demo_device to the device's options (admin, password
# "demo"); FOLDER becomes the device's file store, seeded with two files.
demo_device_options() {
    local set="$1/tests/fixtures/descriptors/model" folder=$2
    mkdir -p "$folder/flash"
    [ -e "$folder/readme.txt" ] || printf 'Files of the simulated device.\n' >"$folder/readme.txt"
    [ -e "$folder/flash/startup.rsc" ] || printf '/system identity set name=demo\n' >"$folder/flash/startup.rsc"
    demo_device=(--user admin --password demo --board-name QL-2011 --arch arm --board 2011 --caps 33
        --descriptors "$set" --state "$set/state.jg" --table-path 31.1 --table-objects 40
        --file-table "$folder")
}
