# Sourced by journey.sh: the user's route through the three windows,
# written once as a table of keys and what the user then sees, literals of
# the design; and how it is followed on a desktop.
#
# A desktop tells the route how to reach it through these functions. The
# ones here are for an X11 window manager, driven with xdotool and read with
# xclip; a Wayland desktop's file replaces them:
#   keys KEY…             presses keys, by xdotool's names (alt+h, Tab)
#   type_text TEXT        types the text
#   views                 the compositor's own list of Vexlor's windows:
#                         TITLE|X|Y|WIDTH|HEIGHT|FOCUSED… a line, FOCUSED
#                         yes, no, or ? where it keeps no such thing
#   is_focused TITLE      that window has the keyboard
#   bring TITLE           gives it the keyboard, as the user would
#   expect_translation TEXT  the output box holds TEXT, read as a user would
# A journey may define before_step NAME and after_step NAME for checks of
# its own (what Orca said, the window manager's hints).
#
#   follow_route          from the main window, just started, to the end
#   view_of TITLE         that window's line of views
#   gone_from LISTER TITLE  LISTER answers with other windows, not that one

declare -A route_title=([main]=$main_title [about]='About Vexlor' [splash]='Vexlor')
# The designed client areas, in pixels at scale 1.
declare -A route_size=([main]='379 165' [about]='382 244' [splash]='492 283')
route_message='Hello, World?'
route_translation='Hë||ø¸ Wør|d¿'

# NAME | THE KEYS GO TO | KEYS | THEN FOCUSED | WHAT OPENS OR CLOSES
route=(
    "message|main|text:$route_message|main|"
    "translate|main|Return|main|"
    "about|main|alt+h|about|opens about"
    "icon|about|Tab|about|"
    "egg|about|space|about|"
    "unlock|about|Tab|about|"
    "splash|about|space|splash|opens splash"
    "splash closed|splash|x|about|closes splash"
    "about closed|about|Escape|main|closes about"
    "end|main|Escape|-|"
)

follow_route() {
    local step name to what then change window size
    until_ok 10 view_of "$main_title" || fail "no main window"
    expect_size main
    for step in "${route[@]}"; do
        IFS='|' read -r name to what then change <<<"$step"
        before_step "$name"
        bring "${route_title[$to]}"
        if [[ $what == text:* ]]; then
            type_text "${what#text:}"
        else
            keys $what
        fi
        window=
        [[ -n $change ]] && window=${route_title[${change#* }]}
        case $change in
        opens*)
            until_ok 10 view_of "$window" || fail "$name: no window \"$window\" opened"
            expect_size "${change#* }"
            ;;
        closes*)
            until_ok 10 gone_from views "$window" || fail "$name: \"$window\" is still open"
            ;;
        esac
        if [[ $then == - ]]; then
            expect_exit 0
        else
            until_ok 10 is_focused "${route_title[$then]}" ||
                fail "$name: \"${route_title[$then]}\" never got the keyboard"
        fi
        [[ $name == translate ]] && expect_translation "$route_translation"
        after_step "$name"
    done
}

before_step() { :; }
after_step() { :; }

expect_size() {
    local view
    view=$(view_of "${route_title[$1]}")
    expect_equal "$(cut -d'|' -f4,5 <<<"$view" | tr '|' ' ')" "${route_size[$1]}" \
        "the client area of \"${route_title[$1]}\""
}

view_of() {
    views | awk -F'|' -v t="$1" '$1 == t {print; found = 1; exit} END {exit !found}'
}

# A list that could not be read is no proof that a window is gone.
gone_from() {
    local listed
    listed=$("$1") && [[ -n $listed ]] && ! awk -F'|' -v t="$2" '$1 == t {found = 1} END {exit !found}' <<<"$listed"
}

# --- X11 ------------------------------------------------------------------

keys() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
views() { x11_views; }

is_focused() {
    local focused
    focused=$(view_of "$1" | cut -d'|' -f6)
    [[ $focused == yes || $focused == '?' ]]
}

# Where the manager keeps no active window (mutter under Wayland without a
# keyboard seat) the X focus follows the pointer, so the pointer goes there.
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

expect_translation() {
    keys ctrl+a ctrl+c
    expect_clipboard "$1" "the translation, copied"
}
