# Sourced by journey.sh: the user's route through the three windows,
# written once as a table of keys and what the user then sees, literals of
# the design; and how it is followed on a desktop, through the functions
# provides.sh lists.
#
#   follow_route          from the main window, just started, to the end
#   view_of TITLE         that window's line of views
#   gone_from LISTER TITLE  LISTER answers with other windows, not that one

declare -A route_title=([main]=$main_title [about]='About Vexlor' [splash]='Vexlor')
# The designed client areas, in pixels at scale 1.
declare -A route_size=([main]='379 165' [about]='382 244' [splash]='492 283')
# The control each step leaves with the focus: its window, role and name,
# and its place in that window's client area, in pixels at scale 1.
declare -A route_focus=(
    [start]='main|text|To Translate|8 32 313 25'
    [message]='main|text|To Translate|8 32 313 25'
    [translate]='main|text|Translation|8 88 313 25'
    [about]='about|button|OK|291 208 84 23'
    [icon]='about|image|Vexlor logo|16 16 36 36'
    [egg]='about|image|Vexlor logo|16 16 36 36'
    [unlock]='about|button|Unlock|104 208 97 25'
    [splash]='splash|dialog|Vexlor|0 0 492 283'
    [splash closed]='about|button|Unlock|104 208 97 25'
    [about closed]='main|text|Translation|8 88 313 25'
)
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

view_of() {
    views | awk -F'|' -v t="$1" '$1 == t {print; found = 1; exit} END {exit !found}'
}

# A list that could not be read is no proof that a window is gone.
gone_from() {
    local listed
    listed=$("$1") && [[ -n $listed ]] && ! awk -F'|' -v t="$2" '$1 == t {found = 1} END {exit !found}' <<<"$listed"
}
