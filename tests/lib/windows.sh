# Sourced after xserver.sh: finding Vexlor's windows on the X server and
# reading their places. Needs $work and a fail function from the caller.

main_title='Vexlor - ACSII Extended Charector Set Translator'

# find_window TITLE [SECONDS]: the id of the program's visible window with
# exactly that title, once it has the focus. A window without a caption goes
# by the program's name, "Vexlor", in window lists.
find_window() {
    local id
    until_ok "${2:-10}" named "$1" || fail "no window \"$1\""
    id=$(head -1 "$work/found")
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    until_ok 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $id ]" || fail "\"$1\" never got the focus"
    echo "$id"
}

named() {
    local id
    : >"$work/found"
    for id in $(xdotool search --onlyvisible --class '^vexlor$'); do
        [[ "$(xdotool getwindowname "$id")" == "$1" ]] && echo "$id" >>"$work/found"
    done
    [[ -s "$work/found" ]]
}

window_gone() {
    ! named "$1"
}

# "X Y WIDTH HEIGHT" of a window's client area, as the X server has it.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

screen_size() {
    xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}'
}

# Opens About with Alt+H, finds the egg and presses Unlock.
open_splash() {
    xdotool key alt+h
    about=$(find_window 'About Vexlor')
    read -r ax ay _ _ <<<"$(client_geometry "$about")"
    xdotool mousemove $((ax + 34)) $((ay + 34)) click --repeat 2 --delay 60 1
    xdotool mousemove $((ax + 152)) $((ay + 220)) click 1
    splash=$(find_window 'Vexlor')
}

# On Wayland, under weston_start: what weston itself shows.
# The views weston shows, one a line: "TITLE|WIDTH|HEIGHT|X|Y".
weston_views() {
    weston-debug scene-graph 2>/dev/null | awk '
        /role xdg_toplevel/ { match($0, /top-level window .* of /); title = substr($0, RSTART + 18, RLENGTH - 23); next }
        title != "" && /position:/ { gsub(/[(),]/, " "); print title "|" ($5 - $2) "|" ($6 - $3) "|" $2 "|" $3; title = "" }'
}

weston_view() { # weston_view TITLE: "WIDTH HEIGHT" of that window, if shown
    weston_views | awk -F'|' -v t="$1" '$1 == t {print $2, $3; found = 1} END {exit !found}'
}

# click_in_weston TITLE: a click 60 pixels into that window, once weston
# shows it. A warp alone may not reach weston's own pointer; a small move
# after it does.
click_in_weston() {
    local x y
    until_ok 5 weston_view "$1" || fail "weston shows no \"$1\" to click into"
    read -r x y <<<"$(weston_views | awk -F'|' -v t="$1" '$1 == t {print $4 + 59, $5 + 59}')"
    xdotool mousemove --sync "$x" "$y" mousemove_relative --sync 1 1 click 1
}

# gone_from LISTER TITLE: LISTER, which prints a compositor's windows as
# "TITLE|…" lines, answers with other windows still shown and not that one.
# A list that could not be read is no proof.
gone_from() {
    local views
    views=$("$1") && [[ -n $views ]] && ! awk -F'|' -v t="$2" '$1 == t {found = 1} END {exit !found}' <<<"$views"
}

weston_gone() {
    gone_from weston_views "$1"
}

# wayland_start_vexlor: the program as a native Wayland client, once weston
# shows its main window and the window has the keyboard.
wayland_start_vexlor() {
    # Under the leak checker: full stacks, so that the suppression of Mesa's
    # EGL driver can see the driver's own library in them.
    local asan=${ASAN_OPTIONS:-}
    [[ -n $asan ]] && asan+=:fast_unwind_on_malloc=0
    ASAN_OPTIONS=$asan QT_QPA_PLATFORM=wayland "$vexlor" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    until_ok 10 weston_view "$main_title" || fail "no main window on Wayland"
    wayland_wait_active "$main_title"
}

# Keys go to the window with the keyboard; on Wayland only the compositor
# knows which, and it tells the client, whose accessibility tree says so.
wayland_wait_active() {
    "$atspi" active "$1" || fail "\"$1\" never got the keyboard"
}

# From the main window, by keyboard alone: Alt+H opens About, where OK has
# the focus; Tab to the icon, Space finds the egg, Tab, Space unlocks.
wayland_open_splash() {
    xdotool key alt+h
    until_ok 5 weston_view 'About Vexlor' || fail "Hints/Tips opened no About window"
    wayland_wait_active 'About Vexlor'
    xdotool key Tab space Tab space
    until_ok 5 weston_view 'Vexlor' || fail "Unlock opened no splash"
    wayland_wait_active 'Vexlor'
}
