#!/usr/bin/env bash
# The test host end to end: two runs of hostcheck against the simulated
# device share one settings file. The first opens the windows and saves the
# session; the second logs in again and the window manager reopens them.
# comments_dashboard writes a comment through the comment editor and reads it
# back from the device, and reopens the open editor and the dashboard's
# applets in the second run. desc_numbers opens the fixture set's Numbers
# container over the device's state file and edits its first object's MTU
# through the form's OK; the device's log must show the write. table_ops
# adds a note through the object window's OK, writes a comment from the
# table pane and presses F5, each found in the device's log. policy_denied
# runs against a device whose policies deny adding: the pane offers no Add,
# Insert opens nothing and no add reaches the device. tabs_reopen saves the
# notes' tabbed table window with its second tab chosen; the second run
# reopens it on that tab over the device's table. services reads the whole
# fixture set as services against a device serving its state file with the
# architecture the "Gated" service asks for, opens every launcher entry,
# checks each window's data against the state file and saves a screenshot
# of each, and presses a form's first container button; a second run against a device of another architecture reopens
# the saved windows through "srvc", all but the gated one. combos does the
# same with the combination set (tests/fixtures/descriptors/combos, keys
# written together) over its own state file, then opens each container's
# forms through step scripts: each rule's form by its kind, the overridden
# kinds' columns and fields (a number written under its own key), and a
# form with fields before its first tab and one field on two tabs, edited
# on one tab and written through OK without the untouched password.
# Screenshots: e2e-combos-*.png.
# The desc_* cases with a step script (run_steps) make the fixture set's
# services as the program does, over the device's state file, drive the
# named container's windows as a user would, and look for each effect in
# the device's log: desc_forms (an item's Apply, an action's run with the
# device's uptime, a query's results and two "New Window"s), desc_doit (No
# sends nothing, Yes runs; the terminal's form reaches the test's opener; a
# setup runs its three steps; one with its fields before any page opens
# and closes), desc_doit_failure (the error shows and the
# form stays open). desc_items_values and desc_items_shapes write an item
# of each slot group through its form's OK, find the write in the device's
# log, and read it back into the form opened again; the zoned address
# names one of the device's interfaces (its list at 20.0) and the device
# stores its id. desc_map shows a table family's views over one model,
# adds an object of a chosen kind from the Add menu, edits one through its
# window, removes one from its row's menu and drags the added one to the top
# of the ordered table, each reaching the device. desc_order keeps the
# static routes' tab of the ordered routes in the device's order (r1, a
# dynamic route, r3) after a row's form is opened and closed and after the
# device notifies the row's edit, and the Up key and Enter open the row
# above the one selected. desc_columns shows the dynamic routes' hidden
# Peer (whose title hashes as Port's does) through Show Columns, closes all
# windows and finds it shown in the routes window opened again.
# Screenshot: e2e-desc-order.png.
# desc_autoset answers an auto-set's question No (nothing is sent and the
# field shows the value before the edit again), then
# Yes to a value the device refuses (the error shows and the field returns
# to the device's value), then Yes (the set reaches the device), and
# watches a status object polled while its form is open. desc_links opens
# another container's form through an alias and from a context menu after a
# presave; the linked values show in the opened form and its OK writes them
# with an edit of another field. desc_toggle chooses a form's toggle mode, saves the session and
# finds the mode again in the form the second run reopens. desc_traffic
# double-clicks the traffic monitor's flows on an address, the protocol,
# the VLAN and outside the columns; the form follows each, and the
# device logs the parameters of each next start. desc_embedded_tabs
# selects rows of tables embedded in a form's tabs: the detail shows the
# whole row, and each visit of a tab subscribes and loads its table once
# and leaving it unsubscribes once, while the device changes the selected
# row every 30 ms. desc_secrets_logged has the device send an object with
# a stored key, and the echo of a typed password's write, where the program
# has no endpoint: the log's dumps of both show the keys, never the values.
# Screenshots:
# e2e-desc-forms.png, e2e-desc-address.png, e2e-desc-map.png,
# traffic-monitor.png.
# terminal finds the device's first output right under the console's two
# opening empty lines on a new window's first screen, types into it and
# reads it back with Copy All,
# runs the device's colour, line-drawing and full-screen screens (resized
# while it runs, Copy Screen shows the new frame, "q" restores the main
# screen), finds the device's last acknowledged total equal to what it
# sent, lets the device end a second session and closes the first with
# Ctrl+D; terminal_refused gets the error box of a start the device
# refuses; terminal_reopen saves an SSH window and reopens it after the
# next login with its target; terminal_v6 starts IPv6 targets scoped by a
# number and by an interface's name, and an instance's window titled with
# the name the device's instance list (109.1) gives its number. No log shows the password.
# Screenshots: terminal-first.png, terminal-screens.png, terminal-fullscreen.png.
#   e2e.sh CASE DEVSIM HOSTCHECK RESULTS_DIR [EMULATOR...]
set -uo pipefail
suite=e2e_host program=hostcheck
source "$(dirname "$0")/../devsim/e2e_common.sh"

[ -n "${DISPLAY:-}" ] || skip "no X display for the test host"
settings="$work/session.zef"
run_host() { run_program --case "$1" --settings "Z:$settings" "${@:2}" --port "$port" 127.0.0.1 admin pw; }
# The "window ..." lines of the last run, topmost first.
windows_said() { grep '^window ' "$work/$program.txt"; }
lookups_ms() { sed -n 's/^lookupsDone after \([0-9]*\) ms$/\1/p' "$work/$program.txt" | head -n 1; }

fixtures=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/model" && pwd)
# run_steps CONTAINER SCRIPT [CASE]: the script over the fixture's services.
shots="$(mkdir -p "$results/../screenshots" && cd "$results/../screenshots" && pwd)"
run_steps() {
    run_host "${3:-descriptor}" --descriptors "Z:${step_set:-$fixtures/services.jg}" --container "$1" --steps "$2" \
        --step-shots "Z:$shots"
    expect_status 0
    expect_said "steps done"
}
# device_said LINE...: each line (a fixed text) is in the device's log.
device_said() {
    local line
    for line in "$@"; do expect_device "$line"; done
}
# read_back PATH...: each settings object was read again after its write.
read_back() {
    local path
    for path in "$@"; do
        [ "$(device_count "state get $path")" -ge 2 ] || fail "$path was not read back from the device"
    done
}
# The terminal cases log in with a password of their own, which no log
# may show.
term_password=Tq7-terminal-secret
run_term() {
    run_program --case "$1" --settings "Z:$settings" --term-shots "Z:$shots" --port "$port" \
        "${@:2}" 127.0.0.1 admin "$term_password"
}
no_password_logged() {
    ! grep -qF -- "$term_password" "$work"/*.txt "$work/devsim.log" || fail "the password was logged"
}
device_args=()
case "$case_name" in desc_*) device_args=(--state "$fixtures/state.jg") ;; esac
[ "$case_name" = desc_doit_failure ] && device_args+=(--doit-fail --doit-path 30.6)
# The entries of the device's ordered table (24.1), whose value is their kind, and
# the control port that changes it.
[ "$case_name" = desc_kind ] && device_args=(--table-objects 3 --table-ordered --control)
[ "$case_name" = desc_secrets_logged ] && device_args+=(--control)
[ "$case_name" = comments_dashboard ] && device_args=(--table-objects 5)
[ "$case_name" = table_ops ] || [ "$case_name" = tabs_reopen ] && device_args=(--table-objects 5)
[ "$case_name" = policy_denied ] && device_args=(--table-objects 5 --table-deny add)
[ "$case_name" = terminal_refused ] && device_args=(--terminal-password other)
[ "$case_name" = terminal_v6 ] && device_args=(--state "$fixtures/state.jg")
[ "$case_name" = services ] && device_args=(--state "$fixtures/state.jg" --arch tile)
combos=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/combos" && pwd)
[ "$case_name" = combos ] && device_args=(--state "$combos/state.jg")
embedded=$(cd "$(dirname "$0")/../../tests/fixtures/descriptors/embedded" && pwd)
[ "$case_name" = desc_embedded_tabs ] &&
    device_args=(--state "$embedded/state.jg" --table-path 31.1 --table-objects 3 --table-tick 30)
device_password=pw
case "$case_name" in terminal*) device_password=$term_password ;; esac
start_device --user admin --password "$device_password" "${device_args[@]}"
case "$case_name" in
comments_dashboard)
    run_host notes
    expect_status 0
    expect_said "notes saved"
    expect_said "comment read back: rack 4, port 12"
    grep -q '^uptime ticked [2-9]' "$work/$program.txt" || fail "the device's uptime did not tick"
    editor=$(sed -n 's/^editor //p' "$work/$program.txt")
    [ -n "$editor" ] || fail "no comment editor opened"
    expect_said "dragged"
    applets=$(grep '^applet ' "$work/$program.txt" | tail -n 4 | cut -d' ' -f2 | tr '\n' ' ')
    [ "$applets" = "Uptime: Time: Date: Memory: " ] ||
        fail "applets after the drag and removing CPU: [$applets]"
    run_host reopen
    expect_status 0
    expect_said "window $editor "
    restored=$(grep '^applet ' "$work/$program.txt" | cut -d' ' -f2 | tr '\n' ' ')
    [ "$restored" = "Uptime: Time: Date: Memory: " ] || fail "restored applets: [$restored]"
    grep -q '^uptime [1-9]' "$work/$program.txt" || fail "the restored applets' object was not read"
    ;;
table_ops)
    run_host table
    expect_status 0
    expect_said "notes rows 5"
    expect_said "added through OK: id 6"
    expect_said "comment from the pane on "
    expect_device "table add 6: name=added1"
    commented=$(sed -n 's/^comment from the pane on //p' "$work/$program.txt")
    expect_device "table set $commented: "
    [ "$(device_count "table load sent")" -ge 2 ] || fail "F5 did not load the table again"
    ;;
tabs_reopen)
    run_host tabs
    expect_status 0
    expect_said "tabs saved"
    expect_said "tabs Notes Tabs selected 1"
    loads=$(device_count "table load sent")
    run_host reopen
    expect_status 0
    expect_said "window Notes Tabs "
    expect_said "tabs Notes Tabs selected 1"
    [ "$(device_count "table load sent")" -gt "$loads" ] ||
        fail "the reopened window did not load the device's table"
    ;;
policy_denied)
    run_host denied
    expect_status 0
    expect_said "add enabled: no"
    expect_said "windows open 1"
    [ "$(device_count "table add")" -eq 0 ] || fail "an add reached the device"
    [ "$(device_count "denied by policy")" -eq 0 ] || fail "a denied command was sent"
    ;;
desc_numbers)
    run_host descriptor --descriptors "Z:$fixtures/services.jg" --container Numbers --edit 1400
    expect_status 0
    expect_said "container Numbers realized"
    expect_said "table Numbers rows 2"
    expect_said "form closed after OK"
    grep -q '^\[[0-9]*\] state setobj 32.1 id 1: .*u1=1400' "$work/devsim.log" ||
        fail "the device did not log the MTU written to object 1"
    [ "$(device_count "state getall 32.1")" -ge 1 ] || fail "the table was not loaded"
    ;;
services)
    shots="$(cd "$results/.." && pwd)/screenshots"
    mkdir -p "$shots"
    rm -f "$shots"/service-*.png
    run_host services --services "Z:$fixtures/services.jg" --shots "Z:$shots"
    expect_status 0
    expect_said "services saved"
    # Every service of the set: the value kinds of the Lists service's
    # predicate fail with no value, its device fact lets it in.
    for name in Ports Lists Monitor Flags Layout Addressing Tables Commands Forms Nested Grids \
        "Selector Pages" Gated CommandFields "Round Trip" TypedQuery; do
        expect_said "entry $name"
        file="$shots/service-$(echo "$name" | tr 'A-Z ' 'a-z-').png"
        [ -s "$file" ] || fail "no screenshot $file"
    done
    # The data of the device's state file, as each window shows it: the
    # objects at the first table's path, the tabs of several tables, the
    # first field of a form and of a selector's first page.
    for rows in "Ports 2" "Monitor 2" "Flags 2" "Layout 3" "Addressing 2" "Tables 2" \
        "Commands 2" "Grids 1" "Gated 2" "CommandFields 3"; do
        expect_said "rows $rows"
    done
    expect_said "tabs Tables 5"
    expect_said "tabs Monitor 2"
    expect_said "tabs Lists 8"
    expect_said "field Forms ether1"
    expect_said "field Nested edge"
    # A form's container button opens that container's own window.
    expect_said "button of Forms opened Setup Wizard"
    expect_said "window Selector Pages: Selector Pages"
    expect_said "field Selector Pages page-one"
    opened=$(sed -n 's/^windows open //p' "$work/$program.txt")
    cp "$work/$program.txt" "$work/$program-first.txt"
    cp "$work/devsim.log" "$work/devsim-first.log"
    kill "$devsim_pid" 2>/dev/null
    wait "$devsim_pid" 2>/dev/null
    start_device --user admin --password pw --state "$fixtures/state.jg"
    run_host services_reopen --services "Z:$fixtures/services.jg"
    expect_status 0
    expect_said "no entry Gated"
    [ "$(windows_said | wc -l)" -eq $((opened - 1)) ] ||
        fail "reopened [$(windows_said | cut -d' ' -f2- | tr '\n' ',')] of $opened windows"
    windows_said | grep -q '^window Gated ' && fail "the gated window came back on another device"
    windows_said | grep -q '^window Tables ' || fail "the Tables window did not come back"
    windows_said | grep -q '^window Setup Wizard ' ||
        fail "the window a form's button opened did not come back"
    ;;
combos)
    # The combination set as services over its own state file: every
    # launcher entry opens with the device's rows (the rule family's three
    # containers as tabs: the fourth moves a value its parent names and is
    # refused).
    rm -f "$shots"/e2e-combos-*.png
    run_host services --services "Z:$combos/services.jg" --shots "Z:$shots" --shot-prefix e2e-combos-
    expect_status 0
    expect_said "services saved"
    expect_said "inherited reference to <Load> reads a slot this type overrides with another kind"
    for name in Rules Kinds Forms; do
        expect_said "entry $name"
        [ -s "$shots/e2e-combos-$(echo "$name" | tr 'A-Z' 'a-z').png" ] || fail "no screenshot of $name"
    done
    for rows in "Rules 4" "Kinds 2" "Forms 1"; do expect_said "rows $rows"; done
    expect_said "tabs Rules 3"
    cp "$work/$program.txt" "$work/$program-services.txt"
    step_set=$combos/services.jg
    # Each rule's own container's form by its kind, each title from its own
    # name slot: an inheritor's concat of an inherited and an overridden slot,
    # another's inherited slot, and the refused inheritor's row as its parent;
    # the parent's deck (named, in forms without tabs) shows the pane of each
    # rule's kind in place.
    # A rule added as an inheritor from the Add menu carries its kind and
    # its overridden label. The overridden kinds show in the second
    # container's columns and form, and a number that overrides a text is
    # written under its own key.
    run_steps Rule "open; rows 4; openrow 0; title Rule <base>; show Label; close;
        openrow 1; title Rule <keep>; show Label; close;
        openrow 2; title Rule <edge / drop>; show Drop Label; show Label again; show Reason; show Limit;
        shot e2e-combos-drop; close; openrow 3; title Rule <moved>; show Label; show Mark; close;
        choose Drop Rule; press #1; edit Name=new1; edit Drop Label=fresh; press OK; rows 5;
        tab Drop Rule; rows 2; tab Plain Rule; rows 1; open Override; rows 2;
        shot e2e-combos-kinds-table; openrow 1; title Override <x>; show A; show B; show C;
        close; openrow 0; edit B=42; press OK; panes 2"
    for field in "Label shows plain" "Label shows keep" "Drop Label shows drop" "Label again shows drop" \
        "Reason shows overload" "Limit shows 10" "Label shows shift" "Mark shows m" "A shows x" \
        "B shows 7" "C shows sea"; do
        expect_said "field $field"
    done
    device_said "state setobj 64.2 id 2: u6=42" \
        "state add 64.1: new id 5 s1='new1' u2=1 s3='fresh'"
    cp "$work/$program.txt" "$work/$program-rules.txt"
    # The station's form: the fields before its first tab on that tab's
    # page "First" (the decimal and big decimal read-only), the port on two
    # tabs. The port edited on the first tab shows on the second at once and
    # is what OK writes, the password nobody typed is not sent, and the form
    # opened again reads the port back.
    # The choice (the sixth edit of the second tab, after the two lists)
    # is named by the lists the object holds.
    run_steps Station "open; rows 1; openrow 0; readonly Packets; readonly Bytes;
        shot e2e-combos-general; tab First; edit Port=8081; shot e2e-combos-first-tab;
        tab Second; show Port; expect Port=8081; expectat 5=2 (two); shot e2e-combos-two-tabs;
        press OK; panes 1;
        openrow 0; tab Second; expect Port=8081"
    expect_said "field Packets read-only shows 123 456"
    expect_said "field Bytes read-only shows 9876 543 210"
    device_said "state setobj 64.3 id 1: u5=8081"
    grep -q '^\[[0-9]*\] state setobj 64.3 id 1: .*s2=' "$work/devsim.log" && fail "the untouched password was sent"
    for shot in general first-tab two-tabs drop kinds-table; do
        [ -s "$shots/e2e-combos-$shot.png" ] || fail "no e2e-combos-$shot.png"
    done
    ;;
desc_forms)
    rm -f "$shots/e2e-desc-forms.png"
    run_steps "Interface Settings" "open; edit MTU=9000; press Apply; open Ping;
        edit Target=host1; wait 12; press Start; wait 15; show Started; open Host Scan;
        edit Needle=core; press Start; rows 1; size 520=330; wait 10; shot e2e-desc-forms;
        press New Window; press New Window; panes 5"
    device_said "state get 30.1" "state set 30.1: u11=9000" \
        "action run 1 started: host1" "action run 1 finished" "query run 1 started: core"
    # The action stamps the device's own uptime (a second or more by then).
    grep -q '^field Started shows [1-9]' "$work/$program.txt" || fail "the action's uptime is not the device's"
    [ -s "$shots/e2e-desc-forms.png" ] || fail "no e2e-desc-forms.png"
    ;;
desc_doit)
    run_steps Reboot "open; answer Reboot=No; wait 3; open; answer Reboot=Yes; wait 5;
        open Terminal; edit Port=23; press Terminal; open Setup Steps; edit Name=edge; press Next;
        edit Value=7; press Next; press Next; wait 5; open Setup Wizard; press Cancel"
    expect_said "box Reboot: Reboot the device?"
    [ "$(device_count "doit: ")" -eq 1 ] || fail "expected one doit on the device (No sends nothing)"
    expect_said "terminal opener: u1=23"
    device_said "setup step 1: edge value=0" "setup step 2: edge value=7" "setup step 3: edge value=7" \
        "setup complete"
    ;;
desc_doit_failure)
    run_steps "Run Script" "open; edit Script=backup; press Run Script; wait 10; panes 1"
    device_said "doit: backup failed"
    expect_said "Script failed - host unreachable"
    ;;
desc_items_values)
    run_steps "Number Item" "open; edit MTU=1400; press OK; panes 0; open Text Item;
        edit Name=core; press OK; panes 0; open Enum Item; edit Mode=auto; press OK; panes 0;
        open Time Item; edit Timeout=00:10:00; press OK; panes 0;
        open Number Item; expect MTU=1400; close; open Text Item; expect Name=core; close;
        open Enum Item; expect Mode=auto; close; open Time Item; expect Timeout=00:10:00"
    device_said "state set 122.1: u1=1400" "state set 122.2: s1='core'" "state set 122.3: u1=2" \
        "state set 122.4: u1=600"
    read_back 122.1 122.2 122.3 122.4
    ;;
desc_items_shapes)
    run_steps "Range Item" "open Interfaces; rows 3; open Range Item; edit Ports=2000-3000;
        press OK; open Union Item; edit Window=9-20; press OK; open Address Item;
        edit Gateway=10.0.0.1; edit Link Local=fe80::2%ether2; press OK;
        open List Item; editat 0=25; press OK; panes 1;
        open Range Item; expect Ports=2000-3000; close; open Union Item; expect Window=9-20; close;
        open Address Item; expect Link Local=fe80::2%ether2; shot e2e-desc-address; close;
        open List Item; expectat 0=25"
    device_said "state set 122.5: u1=2000 u2=3000" "state set 122.6: u4=9 u5=20" \
        "state set 122.7: u1=16777226 a2='fe80::2' u3=2" "state set 122.8: U1=[25,443]"
    read_back 122.5 122.6 122.7 122.8
    ;;
desc_map)
    run_steps "Static Routes" "open; rows 2; open Dynamic Routes; rows 1; open Routes; rows 3;
        choose Static Routes; press #1; edit Name=r4; press OK; rows 4; openrow 0;
        edit Name=first; press OK; select 1; menu Remove; wait 10; open Static Routes; rows 3;
        size 420=200; shot e2e-desc-map; open Routes; rows 3; size 520=400; moverow 2=0; wait 10"
    # The family's views over one model: static, dynamic, all, then static after the add.
    rows=$(sed -n 's/^table rows //p' "$work/$program.txt" | tr '\n' ' ')
    [ "$rows" = "2 1 3 4 3 3 " ] || fail "rows of the family's views: [$rows]"
    device_said "state add 123.1: new id 4 s10='r4' u11=1" "state setobj 123.1 id 1: s10='first'" \
        "state remove 123.1 id 2" "state move 123.1 id 4"
    # The added row, dragged onto the first in the ordered table, moved there.
    [ "$(device_count "state move 123.1 id 4 refused")" -eq 0 ] || fail "the device refused the move"
    ;;
desc_kind)
    # The device makes the drop entry obj1 a mark entry: its form of the old
    # kind, with an edit, asks whether to keep a copy, saying the entry
    # changed kind, and closes on No; the entry leaves the drop entries and
    # joins the mark entries, and its form opened from there is of the new
    # kind. In the table of all entries, a selected entry whose kind the
    # device changes stays selected.
    run_host descriptor --descriptors "Z:$fixtures/services.jg" --container "Drop Entries" \
        --control "$control" --step-shots "Z:$shots" --steps "open; rows 1; order; openrow 0;
        show Note; edit Note=kept; device value 1 2; answer Entry <obj1> changed kind=No;
        panes 1; order; open Mark Entries; rows 2; order; openrow 0; show Remark;
        open Entries; rows 3; order; select 0,1; selected; device value 2 1; wait 10; selected"
    expect_status 0
    expect_said "steps done"
    expect_said "box Entry <obj1> changed kind: Object changed kind. Do you want to make a copy of it?"
    orders=$(sed -n 's/^table order //p' "$work/$program.txt" | tr '\n' '|')
    [ "$orders" = "obj1 ||obj1 obj2 |obj1 obj2 obj3 |" ] || fail "the entries of each kind: [$orders]"
    expect_said "field Remark shows"
    expect_device "control: value 1 2"
    expect_device "control: value 2 1"
    selections=$(sed -n 's/^table selected //p' "$work/$program.txt" | tr '\n' '|')
    [ "$selections" = "obj1 obj2 of 2|obj1 obj2 of 2|" ] ||
        fail "the selection across the kind change: [$selections]"
    ;;
desc_order)
    rm -f "$shots/e2e-desc-order.png"
    run_steps "Static Routes" "open; rows 2; order; openrow 0; wait 5; close; panes 1; wait 5;
        order; openrow 0; edit Metric=15; press OK; panes 1; wait 10; order; size 420=200;
        shot e2e-desc-order; select 1; key Up; key Enter; show Name"
    device_said "state setobj 123.1 id 1: u12=15"
    [ -s "$shots/e2e-desc-order.png" ] || fail "no e2e-desc-order.png"
    orders=$(sed -n 's/^table order //p' "$work/$program.txt" | tr '\n' '|')
    [ "$orders" = "r1 r3 |r1 r3 |r1 r3 |" ] || fail "the static routes' order: [$orders]"
    expect_said "field Name shows r1"
    ;;
desc_columns)
    run_steps "Dynamic Routes" "open; rows 1; columns; select 0; menu Show Columns>Peer; wait 3;
        columns; closeall; panes 0; open; rows 1; columns"
    columns=$(sed -n 's/^table columns //p' "$work/$program.txt")
    [ "$(echo "$columns" | wc -l)" -eq 3 ] && ! echo "$columns" | head -n 1 | grep -qw Peer &&
        [ "$(echo "$columns" | grep -cw Peer)" -eq 2 ] &&
        [ "$(echo "$columns" | grep -cw Port)" -eq 3 ] ||
        fail "the dynamic routes' columns: [$(echo "$columns" | tr '\n' '|')]"
    ;;
desc_autoset)
    run_steps "Speed Item" "open; edit Speed=slow; answer Speed=No; wait 3; show Speed; close; open;
        edit Speed=broken; answer Speed=Yes; wait 10; show Speed; close; open; edit Speed=slow;
        answer Speed=Yes; wait 3; close; open Health Item; wait 15; show Load"
    [ "$(device_count "state set 122.9")" -eq 2 ] || fail "expected two sets (No sends nothing)"
    device_said "state set 122.9 refused: " "state set 122.9: u2=10"
    expect_said "Speed Error - value refused"
    # Both after No and after the refusal the field shows the value before the edit.
    [ "$(grep -c '^field Speed shows 100 (fast)$' "$work/$program.txt")" -eq 2 ] ||
        fail "the field did not return to the value before the edit"
    [ "$(device_count "state poll 122.12")" -ge 2 ] || fail "the status object was not polled"
    expect_said "field Load shows 35"
    ;;
desc_secrets_logged)
    # The Texts object's stored key (k3y, object 1) and the password typed
    # into the form of its first row (object 2) reach the log only masked. The device sends the object to an
    # endpoint the program never had and echoes the write in an error reply
    # whose route leads back: the program logs both with their dumps, which
    # name each key and hide its value.
    run_host descriptor --descriptors "Z:$fixtures/services.jg" --container Texts \
        --control "$control" --step-shots "Z:$shots" --steps "open; rows 2; openrow 0;
        edit Password=Typed-pw-7; press OK; wait 10; device stray 32.2 1; wait 20"
    expect_status 0
    expect_said "steps done"
    device_said "s7='Typed-pw-7'" "control: stray 32.2 1"
    expect_said "ERROR: no where to route message to=65520"
    expect_said "WARNING: routing back message:"
    expect_said "string [global(5)]=********"
    expect_said "string [global(7)]=********"
    # The step lines are the script's own, which holds the typed text.
    ! grep -v '^step: ' "$work/$program.txt" | grep -qF -e k3y -e Typed-pw-7 || fail "a secret was logged"
    ;;
desc_links)
    run_steps "Speed Item" "open Port Here; wait 5; show Mode; edit Port=3; press OK; wait 3;
        open Speed Item; edit Target=42; press Show Port; wait 5; show Port; show Mode;
        edit Mode=6; press OK; wait 3"
    # The alias and the context menu each open the other container's form,
    # which reads its object from the device; the values their links put
    # stay in the form over that read, and reach the device with an edit of
    # another field through OK.
    [ "$(device_count "state get 122.10")" -ge 2 ] || fail "the other container's form was not opened twice"
    shown=$(sed -n 's/^field \(Port\|Mode\) shows //p' "$work/$program.txt" | tr '\n' ' ')
    [ "$shown" = "7 42 5 " ] || fail "the linked values in the opened forms: [$shown]"
    device_said "state set 122.10: u1=3 u2=7" "state set 122.10: u1=42 u2=6"
    ;;
desc_embedded_tabs)
    # Rows of tables embedded in a form's tabs are selected. The detail
    # shows the whole row (the read-only weight, the MAC that is no column).
    # The counters' first row changes every 30 ms: leaving their tab ends
    # that table's subscription once and sends nothing more while another
    # tab shows, coming back subscribes and loads once again, and closing
    # the form ends it; the other table's tab, left once, likewise.
    step_set=$embedded/services.jg
    run_steps "Queue Tabs" "open; rows 1; openrow 0; tab Objects; rows 3; select 1; show Weight;
        show MAC; tab Counters; rows 3; select 0; wait 3; tab General; wait 20; tab Counters;
        rows 3; wait 3; show Counter; close; panes 1; wait 10"
    for field in "Weight shows 7" "MAC shows 02:11:22:33:44:55" "Counter shows obj1"; do
        expect_said "field $field"
    done
    for line in "table subscribed with credit" "table load sent" "table unsubscribed"; do
        n=$(device_count "$line")
        [ "$n" -eq 2 ] || fail "expected 2 of \"$line\" (one a visit of the tab), got $n"
    done
    for command in subscribe getall unsubscribe; do
        n=$(device_count "state $command 64.2")
        [ "$n" -eq 1 ] || fail "expected 1 \"state $command 64.2\", got $n"
    done
    # Until the form closes every notice has a receiver (once it closes, a
    # notice the device sent before it heard the unsubscribe has none).
    sed '/^step: close$/q' "$work/$program.txt" | grep -q "no where to route" &&
        fail "notices came to a table that had let them go"
    ;;
desc_traffic)
    # The traffic monitor's drill-down: each double-click stops the run and
    # changes the form; the next start carries the form's parameters. The
    # flows show by name: dhcp (from 0.0.0.0), mdns, ping, ssh, web.
    rm -f "$shots/traffic-monitor.png"
    run_steps "Glarix" "open; size 610=470; press Start; rows 5; opencell 4=2; opencell 3=4;
        expect VLAN Id=20; opencell 1=1; press Start; rows 5; opencell 0=2; opencell 3=3;
        show Src. Address; show Dst. Address; press Start; rows 5; opencell 2=4; opencell 0=-1;
        press Start; rows 5; wait 5; shot traffic-monitor"
    device_said "query run 1 started: src 0.0.0.0/0 off, dst 0.0.0.0/0 off, protocol 0 off, port 0 off, vlan 0 off" \
        "query run 1 closed" \
        "query run 2 started: src 10.1.1.5/32 off, dst 0.0.0.0/0 on, protocol 17 off, port 0 off, vlan 20 on" \
        "query run 3 started: src 0.0.0.0/0 on, dst 10.1.1.5/32 on, protocol 17 off, port 0 on, vlan 20 on" \
        "query run 4 started: src 0.0.0.0/0 on, dst 0.0.0.0/0 on, protocol 17 off, port 0 on, vlan 10 on"
    grep -q '^field Dst. Address shows 10.1.1.5' "$work/$program.txt" || fail "the form does not show the clicked address"
    [ -s "$shots/traffic-monitor.png" ] || fail "no traffic-monitor.png"
    ;;
desc_toggle)
    run_steps "Health Item" "open; press Detail; button Summary; save"
    loads=$(device_count "state get 122.11")
    # The saved form comes back through the services' provider with its
    # toggle on the mode chosen, and reads its object again.
    run_steps "Health Item" "panes 1; button Summary" redescriptor
    [ "$(device_count "state get 122.11")" -gt "$loads" ] || fail "the reopened form did not read its object"
    ;;
reopen_session)
    run_host save
    expect_status 0
    expect_said "session saved"
    saved=$(windows_said)
    run_host reopen
    expect_status 0
    expect_said "lookupsDone calls 1"
    [ "$(windows_said)" = "$saved" ] ||
        fail "reopened windows differ: saved [$saved] reopened [$(windows_said)]"
    [ "$(windows_said | head -n 1 | cut -d' ' -f2)" = Gamma ] || fail "Gamma is not on top"
    expect_said "max 1"
    ;;
provider_null)
    run_host save --with gone
    expect_status 0
    run_host reopen
    expect_status 0
    expect_said "ERROR: no object"
    expect_said "lookupsDone calls 1"
    ms=$(lookups_ms)
    [ -n "$ms" ] && [ "$ms" -lt 6000 ] || fail "lookupsDone came after ${ms:-never} ms, not at once"
    [ "$(windows_said | wc -l)" -eq 3 ] || fail "expected three windows, got [$(windows_said)]"
    ;;
no_provider)
    run_host save --with orphan
    expect_status 0
    run_host reopen
    expect_status 0
    expect_said "lookupsDone calls 1"
    ms=$(lookups_ms)
    [ -n "$ms" ] && [ "$ms" -ge 5900 ] || fail "lookupsDone came after ${ms:-never} ms, not 6000"
    [ "$(windows_said | wc -l)" -eq 3 ] || fail "expected three windows, got [$(windows_said)]"
    ;;
terminal)
    run_term terminal
    expect_status 0
    expect_said "window Terminal"
    # A console starts with two empty lines from the client; the device's
    # first output follows them at once, however the window was laid out.
    expect_said "first screen row 3: devsim terminal 1"
    expect_said "first screen row 4: [admin@devsim] >"
    grep -q '^first screen row [12]: ' "$work/$program.txt" && fail "text above the console's first output"
    expect_said "all: [admin@devsim] > hello"
    expect_said "all: unknown command: hello"
    expect_said "screens: bold underline reverse"
    expect_said "screens: fg30 fg31 fg32 fg33 fg34 fg35 fg36 fg37"
    expect_said "screens: bg40 bg41 bg42 bg43 bg44 bg45 bg46 bg47"
    # Line drawing through G1 (SO/SI) and G0, copied as look-alikes.
    expect_said "screens: +------+"
    expect_said "screens: | box  |"
    expect_said "screens: +-+-+ G0"
    # The full-screen program framed the screen at the size last sent.
    size=$(sed -n 's/^.*terminal size 1: \([0-9]*x[0-9]*\)$/\1/p' "$work/devsim.log" | tail -n 1)
    [ -n "$size" ] || fail "no size message reached the device"
    expect_said "full: | full screen $size, q quits"
    columns=${size%x*}
    frame="+$(printf '%*s' $((columns - 2)) '' | tr ' ' '-')+"
    [ "$(grep -c "^full: $frame\$" "$work/$program.txt")" -eq 2 ] ||
        fail "the frame is not $columns columns wide at its top and bottom"
    # ... and all of it shows inside the window.
    expect_said "frame edges: all seen"
    # Every size message tells the device a new size.
    repeats=$(grep -o 'terminal size 1: .*' "$work/devsim.log" | uniq -d | wc -l)
    [ "$repeats" -eq 0 ] || fail "a size message repeated the size before it"
    # "q" left the alternate screen: the main screen is back.
    expect_said "after q: [admin@devsim] > full"
    grep -q '^after q: .*full screen' "$work/$program.txt" && fail "the alternate screen stayed"
    # Acknowledged total equals what the device sent.
    last_ack=$(grep -o 'terminal ack 1: .*' "$work/devsim.log" | tail -n 1)
    [[ "$last_ack" =~ ack\ 1:\ ([0-9]+)\ of\ ([0-9]+)\ sent ]] && [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] ||
        fail "last acknowledgement: [$last_ack]"
    # The device ended the second session; Ctrl+D closed the first.
    expect_said "window Terminal (Disconnected)"
    expect_device "terminal end 2 from the device"
    expect_device "terminal end 1 from the client"
    expect_said "windows open 1"
    no_password_logged
    ;;
terminal_refused)
    run_term terminal_refused
    expect_status 0
    expect_said "error box: Terminal - terminal login failed"
    expect_said "ERROR: could not login ("
    expect_said "windows open 0"
    expect_device "terminal start refused"
    no_password_logged
    ;;
terminal_reopen)
    run_term terminal_ssh
    expect_status 0
    expect_said "window SSH admin@10.0.0.2"
    expect_said "session saved"
    run_term terminal_reopen
    expect_status 0
    expect_said "window SSH admin@10.0.0.2"
    [ "$(device_count "kind 2 ")" -eq 2 ] && [ "$(device_count "address 10.0.0.2 user admin")" -eq 2 ] ||
        fail "the reopened SSH window did not start with its saved target"
    ;;
terminal_v6)
    run_term terminal_v6 --services "Z:$fixtures/services.jg"
    expect_status 0
    expect_said "window Telnet fe80::1%3"
    expect_device "address fe80::1%3"
    expect_said "window Telnet fe80::1%ether2"
    expect_device "address fe80::1%2"
    expect_said "window Lodestrand guest-b"
    expect_device "kind 4 "
    expect_device "address 2"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
[ -n "${HOSTCHECK_VERBOSE:-}" ] && cat "$work"/$program*.txt
finish
