#!/usr/bin/env bash
# What a blind user hears, and reads on a braille display: the real program,
# driven by keys alone, with the Orca screen reader running, on the
# journey's own X server. The user's route, each step with the phrase Orca
# must speak and braille for it, a literal of the design; before it, a tour
# of the main window by Tab.
#   orca_route.sh VEXLOR_BINARY
set -euo pipefail

vexlor=$1
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/orca.sh"
journey_begin orca

# Each key waits for Orca's verdict before the program sees it; slower keys
# keep Orca's key echoes apart from what it says of the program.
keys() { xdotool key --delay 100 "$@"; }
type_text() { xdotool type --delay 100 "$1"; }

# What Orca must say and braille after each step, and with what role (a
# word Orca's releases share, or none).
declare -A said=(
    [translate]=$route_translation
    [about]='About Vexlor'
    [icon]='Vexlor logo'
    # Orca 43 says "notification" first; later releases say the message alone.
    [egg]='You found the super secret easter egg of coolness.'
    [unlock]=Unlock
    [splash]=Vexlor
    [splash closed]='About Vexlor'
    [about closed]=$main_title
)
declare -A said_as=([about]=dialog [icon]=image [unlock]=button [splash]=dialog [splash closed]=dialog)
# Back in a window it has shown before, Orca 48 brailles the focused
# control alone, where Orca 43 puts the window before it.
declare -A brailled=([splash closed]=Unlock [about closed]=Translation)
declare -A brailled_as=([splash closed]=button)

before_step() {
    mark=$(said_mark)
}

after_step() {
    if [[ $1 == message ]]; then
        input_is() { [[ "$("$atspi" text 'To Translate')" == "$route_message" ]]; }
        until_ok 10 input_is || fail "the input holds \"$("$atspi" text 'To Translate')\""
    fi
    if [[ -n ${said[$1]:-} ]]; then
        expect_said "$mark" "${said[$1]}" "$1" "${said_as[$1]:-}"
        local braille=${brailled[$1]:-${said[$1]}} braille_as=${brailled_as[$1]:-${said_as[$1]:-}}
        expect_brailled "$mark" "$braille" "$1" "$braille_as"
        echo "$1: $(speech_since "$mark" | grep -F -- "${said[$1]}" | head -1)"
        echo "$1, braille: $(braille_since "$mark" | grep -F -- "$braille" | tail -1)"
    fi
    if [[ $1 == egg ]]; then
        # Flat review, line by line down from the focus (keypad 8, then 9):
        # Unlock is on the screen, so it is in the review at once.
        mark=$(said_mark)
        keys KP_Up
        for _ in 1 2 3 4 5 6 7 8; do
            speech_since "$mark" | grep -q Unlock && break
            keys KP_Prior
            sleep 0.5
        done
        expect_said "$mark" Unlock "the flat review after the egg"
        echo "flat review: $(speech_since "$mark" | grep -F Unlock | head -1)"
        # The review passed the message on its way, on the braille line too.
        braille_since "$mark" | grep -qF -- "${said[egg]}" ||
            fail "the flat review's braille left out the egg: $(braille_since "$mark" | paste -sd '|')"
    fi
    # What magnifiers follow: the one object AT-SPI says has the focus.
    case $1 in
    splash) expect_focused dialog Vexlor "the splash" ;;
    'splash closed') expect_focused button Unlock "the splash closed" ;;
    esac
    local focus
    focus=$("$atspi" focused)
    (($(grep -c . <<<"$focus") <= 1)) || fail "$1: more than one object has the focus: $focus"
    echo "$1, focus: ${focus:-none}"
    if [[ $1 == about ]]; then
        # About is read as it opens, each label a phrase of its own.
        expect_said "$mark" "By Orvick and Brastel. Version 1.0   Revision A. Although you can obtain help" \
            "About's labels as separate phrases"
        expect_said "$mark" "Paste into another program using Shift-Insert or Ctrl+V." "About's text to its end"
        expect_said "$mark" "OK" "the focus on OK" button
    fi
}

# expect_focused ROLE NAME WHAT: the one focused object is NAME, with a role
# that holds ROLE ("button" for at-spi 2.46's "push button").
expect_focused() {
    focused_is() {
        local focus
        focus=$("$atspi" focused)
        [[ ${focus#*|} == "$2" && ${focus%%|*} == *"$1"* ]]
    }
    until_ok 10 focused_is "$1" "$2" ||
        fail "$3: the focus is on \"$("$atspi" focused | paste -sd ' ')\", not on the $1 \"$2\""
}

# press KEY PHRASE [ROLE [BRAILLE]]: a key, and what Orca then says, and
# shows on its braille line: BRAILLE (PHRASE unless given; - for nothing),
# with ROLE. A text box is brailled as its name and text, without a role.
press() {
    local mark braille=${4:-$2}
    mark=$(said_mark)
    keys "$1"
    expect_said "$mark" "$2" "$1 to $2" "${3:-}"
    echo "$1: $(speech_since "$mark" | grep -F -- "$2" | head -1)"
    [[ $braille == - ]] && return
    expect_brailled "$mark" "$braille" "$1 to $2" "${3:-}"
    echo "$1, braille: $(braille_since "$mark" | grep -F -- "$braille" | tail -1)"
}

xserver_start --wm || fail "no X server"
a11y_bus_start || fail "no accessibility bus"
orca_start
mark=$(said_mark)
launch_vexlor
expect_said "$mark" "$main_title" "the main window opens, as a window" frame
expect_brailled "$mark" "$main_title" "the main window opens, as a window" frame
expect_said "$mark" "To Translate text" "the focus in the input"
expect_brailled "$mark" "To Translate" "the focus in the input"
press Tab "Translation text" "" Translation
press Tab "Translate" button
press Tab "Close" button
press Tab "Hints/Tips" button
press Tab "To Translate text" "" "To Translate"

# Translate however it is pressed: the translation is heard whole, its last
# character included, in the box the focus arrives in. The output keeps
# each translation, so each step hears one more.
once='Hë||ø¿'
type_text 'Hello?'
press alt+t "$once"
# Again, with the focus already in the output: nothing moves, so Qt 6.8 and
# later ask Orca to announce the translation; Qt 6.4 has no way to.
qt=$(/usr/lib/qt6/bin/qtpaths --qt-version)
if dpkg --compare-versions "$qt" ge 6.8; then
    press alt+t "$once"
else
    mark=$(said_mark)
    keys alt+t
    sleep 1
    echo "alt+t in the output, Qt $qt: $(speech_since "$mark" | head -1)"
fi
press shift+Tab "To Translate text" "" "To Translate"
press Tab "Translation text" "" Translation
press Tab "Translate" button
press space "$once$once"
press shift+Tab "To Translate text" "" "To Translate"
# The mouse rests on Translate: its tooltip is heard; a click translates.
mark=$(said_mark)
xdotool mousemove --window "$(xdotool search --name "^$main_title\$" | head -1)" 48 144
expect_said "$mark" "Press this, dumbass" "a hover on Translate" "tool tip"
echo "hover: $(speech_since "$mark" | grep -F "Press this" | head -1)"
mark=$(said_mark)
xdotool click 1
expect_said "$mark" "$once$once$once" "a click on Translate"
expect_brailled "$mark" "$once$once$once" "a click on Translate"
echo "click: $(speech_since "$mark" | grep -F "$once" | head -1)"
# The output's tooltip is heard as the focus arrives, as its description.
expect_said "$mark" "this is where you copy from, brainiac" "the output's tooltip on focus"
xdotool mousemove 0 0
# Shift+F1: the focused control's tooltip, for those who cannot hover.
# Orca 43 reads its text again; Orca 48 says only "tool tip", as it leaves
# out a name the focused control has just been read with.
press shift+F1 "tool tip" "" -
# Both boxes empty again for the route. Backspace over the input's
# selection reaches Orca as the text it deletes, not as the blanks Qt would
# tell; Orca 43 then says "Selection deleted", Orca 48 nothing more.
keys ctrl+a Delete shift+Tab
press ctrl+a "selected" "" -
mark=$(said_mark)
keys BackSpace
until_ok 10 sh -c "tail -n +$((mark + 1)) '$work/speech.txt' | grep -F 'text-changed:delete' | grep -qF 'Hello?'" ||
    fail "Backspace over the selected input: Orca was not told \"Hello?\" was deleted"
sleep 1 # what Orca says of it
! tail -n +"$((mark + 1))" "$work/speech.txt" | grep -qE "SPEECH OUTPUT: ' +'" ||
    fail "Orca read blanks for the deleted text"
echo "BackSpace: $(speech_since "$mark" | head -1)"
until_ok 10 sh -c '[ -z "$("$0" text Translation)" ] && [ -z "$("$0" text "To Translate")" ]' "$atspi" \
    || fail "the boxes were not emptied"

follow_route
! grep -F QTextCursor "$work/vexlor.log" || fail "warnings under Orca"
echo "PASS (orca)"
