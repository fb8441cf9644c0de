# Sourced by journey.sh before the route: every function a desktop (a file
# in tests/lib/desktops/, or weston.sh's use_weston) or a journey may give
# the route and the rounds, each with its default. The defaults are an X11
# window manager's, driven with xdotool and read from its lists and hints;
# a desktop's file redefines only what differs, and is sourced after this.

# --- How the route reaches the windows ------------------------------------

# keys KEY…: presses keys, by xdotool's names (alt+h, Tab).
keys() { xdotool key --delay 40 "$@"; }

# type_text TEXT: types it.
type_text() { xdotool type --delay 20 "$1"; }

# views: the compositor's own list of Vexlor's windows,
# TITLE|X|Y|WIDTH|HEIGHT|FOCUSED… a line; FOCUSED yes, no, or ? where it
# keeps no such thing.
views() { x11_views; }

# is_focused TITLE: that window has the keyboard.
is_focused() {
    local focused
    focused=$(view_of "$1" | cut -d'|' -f6)
    [[ $focused == yes || $focused == '?' ]]
}

# bring TITLE: gives it the keyboard, as the user would. Where the manager
# keeps no active window (mutter under Wayland without a keyboard seat) the
# X focus follows the pointer, so the pointer goes there.
bring() {
    local view id
    view=$(view_of "$1") || fail "no window \"$1\" to give the keyboard to"
    id=$(cut -d'|' -f7 <<<"$view")
    case $(cut -d'|' -f6 <<<"$view") in
    yes) ;;
    \?) xdotool mousemove --window "$id" 2 2 ;;
    *)
        xdotool windowactivate "$id" >/dev/null 2>&1 || true
        until_ok 5 is_focused "$1" || fail "\"$1\" never got the keyboard"
        ;;
    esac
}

# expect_size main|about|splash: the window's client area is as designed,
# in the X server's pixels at $desktop_scale.
expect_size() {
    local view
    view=$(view_of "${route_title[$1]}")
    expect_equal "$(cut -d'|' -f4,5 <<<"$view" | tr '|' ' ')" \
        "$(scaled "${desktop_scale:-1}" ${route_size[$1]})" "the client area of \"${route_title[$1]}\""
}

# scaled SCALE N…: each N times SCALE, to the nearest whole pixel.
scaled() {
    awk -v s="$1" 'BEGIN {for (i = 2; i < ARGC; i++) printf "%s%d", (i > 2 ? " " : ""), ARGV[i] * s + 0.5; print ""}' "$@"
}

# expect_translation TEXT: the output box holds it, read as a user would:
# selected, copied and read from the clipboard.
expect_translation() {
    keys ctrl+a ctrl+c
    expect_clipboard "$1" "the translation, copied"
}

# screen_size: "WIDTH HEIGHT" of the screen, in the pixels views uses.
screen_size() { x11_screen_size; }

# --- A journey's own checks ------------------------------------------------

# before_step NAME, after_step NAME: around each step of the route (what
# Orca said, the window manager's hints).
before_step() { :; }
after_step() { :; }

# --- A desktop's, for the rounds (tests/rounds/) ---------------------------

# desktop_start [SESSION]: starts it headless, from Debian's packages, with
# everything it starts registered with the journey; for an X11 window
# manager it leaves DISPLAY set.
desktop_start() { fail "this desktop has no desktop_start"; }

# desktop_after [SESSION]: the desktop's own checks after the route.
desktop_after() { :; }

# Whether its manager offers to minimise the windows (as it says in
# _NET_WM_ALLOWED_ACTIONS): yes or no.
desktop_minimise=yes

# desktop_step_before NAME, desktop_step_after NAME: the round's checks
# around each step: on X11 the manager's hints at each window, About
# minimised and brought back (round.sh), and then desktop_check NAME.
desktop_step_before() { x11_hints_before "$1"; }
desktop_step_after() { x11_hints_after "$1"; }
desktop_check() { :; }

# window_colour: the commonest colour of the main window's empty right
# side, as RRGGBB.
window_colour() { x11_window_colour; }

# compositor_keys KEY…, compositor_focused TITLE: keys through the
# compositor itself, and the window it gives the keyboard, for Vexlor's
# native windows (about_forward_natively).
compositor_keys() { fail "this desktop gives no keys of its own"; }
compositor_focused() { fail "this desktop lists no native windows"; }

# Where a desktop has them, and not otherwise (the rounds ask whether they
# are defined): compositor_views, the compositor's list of every window;
# compositor_screenshot FILE and screen_picture FILE, its own picture of
# the screen.
