#!/usr/bin/env bash
# Drives the real vexlor binary on its own X server, with a real window
# manager, real input events and the real clipboard.
#   e2e.sh VEXLOR_BINARY JOURNEY
# Every wait is for a condition and has a bound; everything started here is
# stopped on the way out, also when a step fails.
set -euo pipefail

vexlor=$1
journey=$2
work=$(mktemp -d)
pids=()
source "$(dirname "$0")/../lib/xserver.sh"
source "$(dirname "$0")/../lib/windows.sh"
atspi=$(cd "$(dirname "$0")/../a11y" && pwd)/atspi.py

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($journey): $*" >&2
    # What was on the screen, and what the programs said, for the CI log.
    { ps -o pid,stat,cmd --ppid $$; xwininfo -root -tree | grep -v ' 1x1+'; tail -n 20 "$work"/*.log; } >&2 2>/dev/null || true
    exit 1
}

start_x() {
    xserver_start --wm || fail "no X server"
}

start_vexlor() {
    "$vexlor" "$@" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    main=$(find_window 'Vexlor - ACSII Extended Charector Set Translator')
}

# expect_exit CODE: the program ends, within 10 s, with that exit code.
# (wait only works in the shell that started it, not in a $(...) subshell.)
expect_exit() {
    until_ok 10 sh -c "! kill -0 $vexlor_pid" || fail "vexlor did not end"
    local code=0
    wait "$vexlor_pid" || code=$?
    expect_equal "$code" "$1" "exit code"
}

clipboard() {
    xclip -selection clipboard -o
}

# The clipboard must come to hold exactly the file's bytes.
expect_clipboard_file() {
    until_ok 20 sh -c "xclip -selection clipboard -o | cmp -s - '$1'" \
        || fail "$2: the clipboard holds $(clipboard | head -c 200 | od -c | head -5)"
}

expect_clipboard() {
    printf '%s' "$1" >"$work/expected"
    expect_clipboard_file "$work/expected" "$2"
}

expect_equal() {
    [[ "$1" == "$2" ]] || fail "$3: expected $(printf '%q' "$2"), got $(printf '%q' "$1")"
}

# The look-alike table as an oracle independent of the program's own code.
translate_file() {
    perl -CSD -Mutf8 -pe 'tr/aceilnopquxyABCDEILNOUY?,/â¢ëì|ñøþ¶µ×ýÅßÇÐÊÏ£ÑÕÜ¥¿¸/' <"$1"
}

journey_translate_and_copy() {
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard 'Hë||ø¸ Wør|d¿' "copied translation"
    xdotool key Escape
    expect_exit 0
}

journey_retranslate_selection() {
    # The user's round: translate, select the output, go back, type, translate.
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return ctrl+a shift+Tab ctrl+a
    xdotool type --delay 20 'Bye, Lady?'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard 'ßýë¸ £âdý¿' "the new translation, replacing the old"
    # The same with the mouse: click into the input, then click Translate.
    read -r x y _ _ <<<"$(client_geometry "$main")"
    xdotool mousemove $((x + 150)) $((y + 44)) click 1
    xdotool key ctrl+a
    xdotool type --delay 20 'Odd'
    xdotool mousemove $((x + 48)) $((y + 144)) click 1
    xdotool key ctrl+a ctrl+c
    expect_clipboard 'Õdd' "the mouse's translation, replacing the selection"
    xdotool key Escape
    expect_exit 0
}

journey_paste_each_text_target() {
    # A clipboard owner may offer text under any one of these targets.
    local target text='Hello, café? ¿ß'
    start_x
    start_vexlor
    for target in UTF8_STRING 'text/plain;charset=utf-8' text/plain STRING; do
        if [[ $target == STRING ]]; then
            printf '%s' "$text" | iconv -f UTF-8 -t LATIN1 >"$work/offer"
        else
            printf '%s' "$text" >"$work/offer"
        fi
        xclip -selection clipboard -t "$target" -i "$work/offer"
        until_ok 5 sh -c "xclip -selection clipboard -o -t TARGETS | grep -qxF '$target'" \
            || fail "xclip does not offer $target"
        xdotool key ctrl+a ctrl+v ctrl+a ctrl+c
        expect_clipboard "$text" "text pasted from $target and copied out again"
    done
    xdotool key Escape
    expect_exit 0
}

journey_paste_large_text() {
    # About 250,000 characters: emoji with joiners, five scripts, CR LF and LF.
    perl -CSD -Mutf8 -e 'for my $i (1 .. 3000) {
        print "Line $i: Hello, World? 😀 👩‍👩‍👧 🇫🇷 Привет Γειά 你好 שלום مرحبا café",
              $i % 2 ? "\r\n" : "\n" }' >"$work/input.txt"
    translate_file "$work/input.txt" >"$work/expected.txt"
    start_x
    start_vexlor
    xclip -selection clipboard -i <"$work/input.txt"
    expect_clipboard_file "$work/input.txt" "clipboard before pasting"
    xdotool key ctrl+v Return
    # Translate again over the whole output, selected: it is replaced, not added to.
    xdotool key ctrl+a Return ctrl+a ctrl+c
    expect_clipboard_file "$work/expected.txt" "copied translation of the pasted text"
    xdotool key Escape
    expect_exit 0
}

journey_ctrl_enter() {
    start_x
    start_vexlor
    xdotool type --delay 20 'ab'
    xdotool key ctrl+Return
    xdotool type --delay 20 'cd'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard $'âb\n¢d' "translation of two lines"
    xdotool key shift+Tab ctrl+a ctrl+c
    expect_clipboard $'ab\ncd' "the input, line break kept"
    xdotool key Escape
    expect_exit 0
}

journey_about_and_splash() {
    start_x
    start_vexlor
    xdotool key alt+h
    about=$(find_window 'About Vexlor')
    expect_equal "$(client_geometry "$about")" "156 129 382 244" "About's client area"
    open_splash
    read -r sw sh <<<"$(screen_size)"
    expect_equal "$(client_geometry "$splash")" "$(((sw - 492) / 2)) $(((sh - 283) / 2)) 492 283" \
        "splash centred"
    # No title bar: the frame is as thin at the top as at the bottom.
    read -r _ _ top bottom <<<"$(xprop -id "$splash" _NET_FRAME_EXTENTS | tr -d , | awk '{print $3, $4, $5, $6}')"
    expect_equal "$top" "$bottom" "splash frame top vs bottom"

    xdotool key x
    until_ok 5 window_gone 'Vexlor' || fail "a key left the splash open"
    xdotool windowactivate --sync "$about"
    xdotool key Escape
    until_ok 5 window_gone 'About Vexlor' || fail "Esc left About open"
    xdotool windowactivate --sync "$main"
    xdotool key Escape
    expect_exit 0
}

journey_screen_reader() {
    # As a screen reader sees it: every control named, the egg found and
    # Unlock pressed through the accessibility tree's actions alone.
    start_x
    a11y_bus_start || fail "no accessibility bus"
    start_vexlor
    "$atspi" check >"$work/tree" 2>"$work/atspi.err" \
        || fail "$(cat "$work/atspi.err")"
    cat "$work/tree"
    xdotool key x # the splash, which has the focus, closes on any key
    until_ok 5 window_gone 'Vexlor' || fail "a key left the splash open"
    xdotool windowactivate --sync "$main"
    xdotool key Escape
    expect_exit 0
}

translation_is() {
    [[ "$("$atspi" text Translation)" == "$1" ]]
}

journey_wayland() {
    # A native Wayland client under weston, whose seat takes xdotool's keys.
    local main_title='Vexlor - ACSII Extended Charector Set Translator' size
    xserver_start || fail "no X server"
    weston_start || fail "no Wayland compositor"
    a11y_bus_start || fail "no accessibility bus"
    QT_QPA_PLATFORM=wayland "$vexlor" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    until_ok 10 weston_view "$main_title" || fail "no main window on Wayland"
    "$atspi" wait "$main_title" || fail "the main window is not in the accessibility tree"
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return
    until_ok 5 translation_is 'Hë||ø¸ Wør|d¿' || fail "Translate gave $("$atspi" text Translation)"
    xdotool key alt+h
    until_ok 5 weston_view 'About Vexlor' || fail "Hints/Tips opened no About window"
    # OK has the focus: Tab to the icon, Space finds the egg, Tab, Space unlocks.
    xdotool key Tab space Tab space
    until_ok 5 weston_view 'Vexlor' || fail "Unlock opened no splash"
    # Exactly its client area, 492 x 283: no title bar, no frame drawn by Qt.
    size=$(weston_view 'Vexlor')
    expect_equal "$size" "492 283" "the splash's surface"
    xdotool key x
    until_ok 5 weston_gone 'Vexlor' || fail "a key left the splash open"
    # Weston gives the focus back to no window: click into About first.
    read -r x y <<<"$(weston_views | awk -F'|' '$1 == "About Vexlor" {print $4 + 60, $5 + 60}')"
    click_in_weston "$x" "$y"
    "$atspi" active 'About Vexlor' || fail "a click did not activate About"
    xdotool key Escape
    until_ok 5 weston_gone 'About Vexlor' || fail "Esc left About open"
    read -r x y <<<"$(weston_views | awk -F'|' -v t="$main_title" '$1 == t {print $4 + 60, $5 + 60}')"
    click_in_weston "$x" "$y"
    "$atspi" active "$main_title" || fail "a click did not activate the main window"
    xdotool key Escape
    expect_exit 0
}

journey_wayland_without_seat() {
    # A compositor with no keyboard or mouse at all: the program still starts
    # and shows its window, and ends cleanly when asked to.
    weston_start --headless || fail "no Wayland compositor"
    QT_QPA_PLATFORM=wayland "$vexlor" >"$work/vexlor.log" 2>&1 &
    vexlor_pid=$!
    pids+=("$vexlor_pid")
    until_ok 10 weston_view 'Vexlor - ACSII Extended Charector Set Translator' \
        || fail "no main window without a seat"
    kill -0 "$vexlor_pid" || fail "it did not survive its start"
    kill -TERM "$vexlor_pid"
    local code=0
    wait "$vexlor_pid" || code=$?
    expect_equal "$code" 143 "exit status after SIGTERM" # not a crash's 134 or 139
}

journey_close_main_with_others_open() {
    start_x
    start_vexlor
    open_splash
    xdotool windowactivate --sync "$main"
    xdotool key alt+F4 # the window manager's close, as the close box does
    expect_exit 0
    ! xdotool search --onlyvisible --class vexlor >/dev/null 2>&1 || fail "a window was left behind"
}

journey_scale_2() {
    start_x
    QT_SCALE_FACTOR=2 start_vexlor
    read -r _ _ w h <<<"$(client_geometry "$main")"
    expect_equal "$w $h" "758 330" "main window at scale 2"
    xdotool key alt+h
    about=$(find_window 'About Vexlor')
    expect_equal "$(client_geometry "$about")" "312 258 764 488" "About at scale 2"
    xdotool key Escape
    until_ok 5 window_gone 'About Vexlor' || fail "Esc left About open"
    xdotool windowactivate --sync "$main"
    xdotool key Escape
    expect_exit 0
}

journey_installed() {
    local build prefix size
    build=$(cd "$(dirname "$vexlor")/.." && pwd)
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install failed"
    desktop-file-validate "$prefix"/share/applications/org.vexlor.Vexlor.desktop \
        || fail "desktop file invalid"
    appstreamcli validate --no-net "$prefix"/share/metainfo/org.vexlor.Vexlor.metainfo.xml \
        >"$work/appstream.log" || fail "metainfo invalid: $(cat "$work/appstream.log")"
    for size in 32 64 128 256; do
        expect_equal "$(identify -format '%wx%h' \
            "$prefix/share/icons/hicolor/${size}x${size}/apps/org.vexlor.Vexlor.png")" \
            "${size}x${size}" "installed icon size"
    done
    vexlor="$prefix/bin/vexlor"
    start_x
    start_vexlor
    xdotool key Escape
    expect_exit 0
}

journey_no_display() {
    # ENVIRONMENT | what the one line must say; each ends with exit code 1.
    # A copy of the program whose qt.conf shows it only Qt's X11 plugin
    # stands for a machine without qt6-wayland; a bound socket for a
    # Wayland display that is there.
    mkdir -p "$work/bin" "$work/plugins/platforms" "$work/runtime"
    ln -s "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins/platforms/libqxcb.so" \
        "$work/plugins/platforms/"
    cp "$vexlor" "$work/bin/vexlor"
    printf '[Paths]\nPlugins=%s\n' "$work/plugins" >"$work/bin/qt.conf"
    perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or die' \
        "$work/runtime/wayland-7"
    local rows=(
        "$vexlor||no graphical display found"
        "$vexlor|DISPLAY=:55|cannot open the X display :55"
        "$vexlor|WAYLAND_DISPLAY=wayland-77|cannot connect to the Wayland display wayland-77"
        "$vexlor|DISPLAY=:55 WAYLAND_DISPLAY=wayland-77|cannot open the X display :55"
        "$work/bin/vexlor|WAYLAND_DISPLAY=wayland-7 XDG_RUNTIME_DIR=$work/runtime|apt-get install qt6-wayland"
    )
    local row program environment expected code lines
    for row in "${rows[@]}"; do
        IFS='|' read -r program environment expected <<<"$row"
        code=0
        # shellcheck disable=SC2086 # the environment is a list of words
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR $environment \
            "$program" >"$work/out" 2>"$work/err" || code=$?
        expect_equal "$code" 1 "exit code with [$environment]"
        lines=$(grep -c . "$work/err" || true)
        expect_equal "$lines" 1 "lines said with [$environment]: $(cat "$work/err")"
        grep -qF -- "$expected" "$work/err" || fail "with [$environment] it said: $(cat "$work/err")"
    done
}

"journey_$journey"
echo "PASS ($journey)"
