#!/usr/bin/env bash
# sway, headless: a tiling Wayland compositor, with Vexlor as a native
# Wayland client. sway has no taskbar and no minimise; its own title bars
# carry no buttons. Windows are read from its tree (swaymsg), keys come
# from a virtual keyboard (wtype).
#   sway.sh VEXLOR_BINARY
set -euo pipefail
vexlor=$1
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/desktop.sh"
journey_begin sway
need sway swaymsg wtype
export XDG_CURRENT_DESKTOP=sway XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf 'output HEADLESS-1 resolution 1280x1024\nxwayland disable\n' >"$XDG_RUNTIME_DIR/config"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    # sway will not run as root; its runtime folder must be its user's.
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$work"
    chown nobody "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/config"
fi
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$XDG_RUNTIME_DIR" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway --config "$XDG_RUNTIME_DIR/config" >"$work/sway.log" 2>&1 &
pids+=($!)
until_ok 20 sh -c 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock' || fail "sway did not start"
export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock) WAYLAND_DISPLAY=wayland-1
unset DISPLAY
a11y_bus_start || fail "no accessibility bus"

# The windows sway shows, one a line: "TITLE|X|Y|WIDTH|HEIGHT|FOCUSED", the
# client area's place on the output and its size.
sway_views() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        r, w = node["rect"], node["window_rect"]
        print("|".join(map(str, (node["name"], r["x"] + w["x"], r["y"] + w["y"],
                                 w["width"], w["height"], node["focused"]))))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

sway_view() { # sway_view TITLE: "X Y WIDTH HEIGHT FOCUSED" of that window
    sway_views | awk -F'|' -v t="$1" '$1 == t {print $2, $3, $4, $5, $6; found = 1} END {exit !found}'
}

focused() { [[ $(sway_view "$1" | cut -d' ' -f5) == True ]]; }

# wtype makes a new virtual keyboard each time; the first key after a new
# keymap can be lost, so each run waits a little before its keys.
keys() { wtype -s 300 "$@"; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$vexlor" >"$work/vexlor.log" 2>&1 &
vexlor_pid=$!
pids+=("$vexlor_pid")
until_ok 10 focused "$main_title" || fail "sway shows no focused main window"
read -r _ _ w h _ <<<"$(sway_view "$main_title")"
expect_equal "$w $h" "$main_size" "the main window's client area, no title bar drawn by Qt"
keys 'Hello, World?' -k Return
until_ok 5 sh -c "[ \"\$('$atspi' text Translation)\" = 'Hë||ø¸ Wør|d¿' ]" ||
    fail "Translate gave $("$atspi" text Translation)"

keys -M alt h -m alt
until_ok 5 focused 'About Vexlor' || fail "Hints/Tips opened no About window"
read -r _ _ w h _ <<<"$(sway_view 'About Vexlor')"
expect_equal "$w $h" "$about_size" "About's client area"
keys -k Tab -k space -k Tab -k space
until_ok 5 focused 'Vexlor' || fail "Unlock opened no splash"
read -r x y w h _ <<<"$(sway_view 'Vexlor')"
expect_equal "$w $h" "$splash_size" "the splash's client area"
expect_equal "$x $y" "$(((1280 - 492) / 2)) $(((1024 - 283) / 2))" "the splash's place, centred"
keys x
until_ok 5 gone_from sway_views 'Vexlor' || fail "a key left the splash open"
until_ok 5 focused 'About Vexlor' || fail "About did not get the focus back"
keys -k Escape
until_ok 5 focused "$main_title" || fail "Esc left About open"
keys -k Escape
expect_exit 0
echo "PASS (sway)"
