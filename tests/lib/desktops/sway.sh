# sway, headless: a tiling Wayland compositor, with Vexlor as a native
# Wayland client. sway has no taskbar and no minimise; its own title bars
# carry no buttons. Windows are read from its tree (swaymsg), keys come
# from a virtual keyboard (wtype), the translation through AT-SPI,
# pictures of the screen from grim.
#   desktop_scale         the output's scale (1 unless set)
#   compositor_screenshot FILE  sway's picture of the whole output, in its
#                         own pixels
desktop_minimise=no
desktop_scale=${desktop_scale:-1}
source "$lib_dir/fcitx5.sh"

desktop_start() {
    need sway swaymsg wtype
    export XDG_CURRENT_DESKTOP=sway XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
    # GNOME's settings, which sway users set for the dark style of GTK
    # programs, in a file of the journey's own, not in a dconf daemon.
    export GSETTINGS_BACKEND=keyfile
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    printf 'output HEADLESS-1 resolution %sx%s scale %s\nxwayland disable\n' \
        "$(awk "BEGIN {print 1280 * $desktop_scale}")" "$(awk "BEGIN {print 1024 * $desktop_scale}")" \
        "$desktop_scale" >"$XDG_RUNTIME_DIR/config"
    local as_user=()
    if [[ $(id -u) -eq 0 ]]; then
        # sway will not run as root; its runtime folder must be its user's.
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chmod 711 "$work"
        chown nobody "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/config"
    fi
    background sway env -u DISPLAY -u WAYLAND_DISPLAY HOME="$XDG_RUNTIME_DIR" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$XDG_RUNTIME_DIR/config"
    until_ok 20 sh -c 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock' || fail "sway did not start"
    export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock) WAYLAND_DISPLAY=wayland-1
    unset DISPLAY
    # The user's keyboard, there all along. Without one, sway's seat has no
    # keyboard between two runs of wtype: Qt then asks for its keyboard anew
    # each time, and under load the keys that follow can come before it has.
    background keyboard wtype -s 3600000
    a11y_bus_start || fail "no accessibility bus"
}

# The dark style, the one preference on sway that reaches programs: set as
# sway users set it for GTK's, it reaches Vexlor through the desktop portal.
desktop_after() {
    need gsettings
    portal_started
    styles_followed "gsettings set org.gnome.desktop.interface color-scheme prefer-dark|303030" \
        "gsettings set org.gnome.desktop.interface color-scheme default|start"
    korean_natively
}

# Korean typed into the native window: fcitx5 on sway's own socket, reached
# through its Qt 6 frontend; sway's keys pass through its Hangul into the
# input, and what was composed comes out through Translate.
korean_natively() {
    fcitx5_start wayland || fail "no fcitx5"
    launch_vexlor LANG=C.UTF-8 QT_IM_MODULE=fcitx
    until_ok 10 is_focused "$main_title" || fail "no main window for Korean"
    fcitx5_to hangul
    type_text 'gksrnr '
    input_is() { [[ $("$atspi" text 'To Translate') == "$1" ]]; }
    until_ok 10 input_is '한국 ' || fail "Korean typed natively gave \"$("$atspi" text 'To Translate')\""
    keys Return
    expect_read '한국 '
    echo "natively through fcitx5: 한국"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

# The client area's place on the output and its size, from sway's tree.
views() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        r, w = node["rect"], node["window_rect"]
        print("|".join(map(str, (node["name"], r["x"] + w["x"], r["y"] + w["y"],
                                 w["width"], w["height"], "yes" if node["focused"] else "no"))))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

is_focused() {
    [[ $(view_of "$1" | cut -d'|' -f6) == yes ]]
}

bring() {
    is_focused "$1" && return 0
    swaymsg "[title=\"^$1\$\"] focus" >/dev/null
    until_ok 5 is_focused "$1" || fail "\"$1\" never got the keyboard"
}

# wtype makes a new virtual keyboard each time; the first key after a new
# keymap can be lost, so each run waits a little before its keys. It keeps
# the keyboard a while after them too: a key's serial names the keyboard it
# came from, and Qt asks sway for an activation token with it only while
# that keyboard is still there.
keys() {
    local key args=()
    for key; do
        case $key in
        alt+*) args+=(-M alt -k "${key#alt+}" -m alt) ;;
        ctrl+*) args+=(-M ctrl -k "${key#ctrl+}" -m ctrl) ;;
        *) args+=(-k "$key") ;;
        esac
    done
    wtype -s 300 "${args[@]}" -s 500
}

type_text() { wtype -s 300 "$1"; }

expect_translation() { expect_read "$1"; }

screen_size() { echo 1280 1024; }

# From grim's picture: sway's own, there being no X11 window to ask.
window_colour() {
    local x y
    IFS='|' read -r _ x y _ <<<"$(view_of "$main_title")" || return 1
    grim -g "$((x + 330)),$((y + 70)) 40x40" "$work/colour.png" &&
        convert "$work/colour.png" -depth 8 txt:- | awk 'NR > 1 {print $3}' | sort | uniq -c | sort -rn |
        awk 'NR == 1 {print substr($2, 2, 6)}'
}

compositor_screenshot() {
    need grim
    grim "$1"
}

urgent() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and node["name"] == sys.argv[1]:
        sys.exit(0 if node["urgent"] else 1)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
    return 1
sys.exit(walk(json.load(sys.stdin)))' "$1"
}

desktop_step_before() { :; }
desktop_step_after() {
    case $1 in
    about)
        # Open behind the main window, About is asked for with a token of
        # the key that asked (xdg-activation). sway's default for such a
        # request marks the window urgent; where the user set
        # focus_on_window_activation to focus, it gets the keyboard.
        bring "$main_title"
        keys alt+h
        until_ok 5 urgent 'About Vexlor' || fail "Hints/Tips asked sway for nothing: About is not urgent"
        swaymsg focus_on_window_activation focus >/dev/null
        bring "$main_title"
        keys alt+h
        until_ok 5 is_focused 'About Vexlor' || fail "Hints/Tips left the open About behind the main window"
        swaymsg focus_on_window_activation urgent >/dev/null
        ;;
    splash) expect_centred ;;
    esac
}
