#!/usr/bin/env bash
# What a blind user hears: the real program, driven by keys alone, with the
# Orca screen reader running, on the journey's own X server. The user's
# route, each step with the phrase Orca must speak for it, a literal of the
# design; before it, a tour of the main window by Tab.
#   orca.sh VEXLOR_BINARY
set -euo pipefail

vexlor=$1
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/orca.sh"
journey_begin orca

# Each key waits for Orca's verdict before the program sees it; slower keys
# keep Orca's key echoes apart from what it says of the program.
keys() { xdotool key --delay 100 "$@"; }
type_text() { xdotool type --delay 100 "$1"; }

# What Orca must say after each step, and with what role (a word Orca's
# releases share, or none).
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
        echo "$1: $(speech_since "$mark" | grep -F -- "${said[$1]}" | head -1)"
    fi
    if [[ $1 == about ]]; then
        # About is read as it opens, each label a phrase of its own.
        expect_said "$mark" "By Orvick and Brastel. Version 1.0   Revision A. Although you can obtain help" \
            "About's labels as separate phrases"
        expect_said "$mark" "Paste into another program using Shift-Insert or Ctrl+V." "About's text to its end"
        expect_said "$mark" "OK" "the focus on OK" button
    fi
}

# tab KEY PHRASE ROLE: a step of the tour.
tab() {
    local mark
    mark=$(said_mark)
    keys "$1"
    expect_said "$mark" "$2" "$1 to $2" "${3:-}"
}

xserver_start --wm || fail "no X server"
a11y_bus_start || fail "no accessibility bus"
orca_start
mark=$(said_mark)
launch_vexlor
expect_said "$mark" "$main_title" "the main window opens, as a window" frame
expect_said "$mark" "To Translate text" "the focus in the input"
tab Tab "Translation text"
tab Tab "Translate" button
tab Tab "Close" button
tab Tab "Hints/Tips" button
tab Tab "To Translate text"
follow_route
echo "PASS (orca)"
