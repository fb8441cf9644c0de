#!/usr/bin/env bash
# What a blind user hears: the real program, driven by keys alone, with the
# Orca screen reader running, on the journey's own X server. Each step is a
# key and the phrase Orca must speak for it, a literal of the design.
#   orca.sh VEXLOR_BINARY
set -euo pipefail

vexlor=$1
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/orca.sh"
journey_begin orca

# step KEYS PHRASE WHAT [ROLE]: press the keys; Orca must then say the
# phrase, with the role where one is given.
step() {
    local mark
    mark=$(said_mark)
    xdotool key --delay 100 $1
    expect_said "$mark" "$2" "$3" "${4:-}"
    echo "$3: $1 -> $(speech_since "$mark" | grep -F -- "$2" | head -1)"
}

xserver_start --wm || fail "no X server"
a11y_bus_start || fail "no accessibility bus"
orca_start
mark=$(said_mark)
start_vexlor
expect_said "$mark" "$main_title" "the main window opens, as a window" frame
expect_said "$mark" "To Translate text" "the focus in the input"

step Tab "Translation text" "Tab to the output"
step Tab "Translate" "Tab to Translate" button
step Tab "Close" "Tab to Close" button
step Tab "Hints/Tips" "Tab to Hints/Tips" button
step Tab "To Translate text" "Tab back to the input"
xdotool type --delay 100 'Hello, World?'
# Each key waits for Orca's verdict before the box sees it; let them land.
input_is() { [[ "$("$atspi" text 'To Translate')" == 'Hello, World?' ]]; }
until_ok 10 input_is || fail "the input holds \"$("$atspi" text 'To Translate')\""
step Return "Hë||ø¸ Wør|d¿" "Translate by Enter speaks the translation"

# About is read as it opens, each label a phrase of its own.
mark=$(said_mark)
step alt+h "About Vexlor" "Hints/Tips opens About, a dialog" dialog
expect_said "$mark" "By Orvick and Brastel. Version 1.0   Revision A. Although you can obtain help" \
    "About's labels as separate phrases"
expect_said "$mark" "Paste into another program using Shift-Insert or Ctrl+V." "About's text to its end"
expect_said "$mark" "OK" "the focus on OK" button

step Tab "Vexlor logo" "Tab to the icon" image
# Orca 43 says "notification" first; later releases say the message alone.
step space "You found the super secret easter egg of coolness." \
    "Space finds the egg, and the message is spoken as it appears"
step Tab "Unlock" "Tab to the revealed Unlock" button
step space "Vexlor" "Unlock opens the splash" dialog
step x "About Vexlor" "a key closes the splash, back in About" dialog
step Escape "$main_title" "Esc closes About, back in the main window"
xdotool key Escape
expect_exit 0
echo "PASS (orca)"
