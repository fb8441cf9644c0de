# Sourced after xserver.sh: finding Vexlor's windows on the X server and
# reading their places. Needs $work and a fail function from the caller.

# find_window TITLE: the id of the program's visible window with exactly that
# title, once it has the focus. A window without a caption goes by the
# program's name, "Vexlor", in window lists.
find_window() {
    local id
    until_ok 10 named "$1" || fail "no window \"$1\""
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
