#!/usr/bin/env bash
# Drives the real vexlor binary on its own X server, with a real window
# manager, real input events and the real clipboard.
#   e2e.sh VEXLOR_BINARY JOURNEY
# Every wait is for a condition and has a bound; everything started here is
# stopped on the way out, also when a step fails.
set -euo pipefail

vexlor=$1
journey=$2
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/weston.sh"
source "$(dirname "$0")/../lib/fcitx5.sh"
source "$(dirname "$0")/../lib/ibus.sh"
journey_begin "$journey"

start_x() {
    xserver_start --wm || fail "no X server"
}

start_vexlor() {
    launch_vexlor "$@"
    main=$(find_window "$main_title")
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
    # The user's round: translate, select the output, go back, type, go and
    # paste elsewhere and come back, translate.
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return ctrl+a shift+Tab ctrl+a
    xdotool type --delay 20 'Bye, Lady?'
    background xmessage xmessage -name elsewhere 'another program'
    until_ok 10 xdotool search --onlyvisible --classname '^elsewhere$' || fail "no other window"
    local other
    other=$(xdotool search --onlyvisible --classname '^elsewhere$' | head -1)
    xdotool windowactivate --sync "$other"
    until_ok 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $other ]" || fail "the other window never got the focus"
    xdotool windowactivate --sync "$main"
    until_ok 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $main ]" || fail "the main window never got the focus back"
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

journey_drag_runaway() {
    # A drag whose first move already leaves the short input box, dropped on
    # the output: the drop lands once, and then the mouse and keys are the
    # user's again (no second drag that empties the input, Esc still works).
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello there'
    xdotool key ctrl+a
    read -r x y _ _ <<<"$(client_geometry "$main")"
    xdotool mousemove $((x + 30)) $((y + 44)) mousedown 1 \
        mousemove $((x + 30)) $((y + 100)) sleep 0.3 mousemove $((x + 60)) $((y + 100)) sleep 0.3 \
        mouseup 1
    sleep 1 # long enough for a leftover auto-scroll to start another drag
    xdotool mousemove $((x + 200)) $((y + 100)) click 1 # a click in the output
    xdotool key End ctrl+a ctrl+c
    expect_clipboard 'Hello there' "the output after one drop"
    xdotool key shift+Tab ctrl+a ctrl+c
    expect_clipboard 'Hello there' "the input after the drop"
    xdotool key Escape
    expect_exit 0
}

journey_kept_selection_looks_unfocused() {
    # Select in the output, then in the input: the user must see which of
    # the two is focused, the one Ctrl+C copies from.
    start_x
    start_vexlor
    xdotool type --delay 20 'Hello, World? Hello, World?'
    xdotool key Return ctrl+a shift+Tab ctrl+a
    sleep 0.3 # the repaint
    local input output focused kept
    input=$(colours_in "$main" 10 34 309 21)
    output=$(colours_in "$main" 10 90 309 21)
    # Behind the text, a selection is the second commonest colour in its box.
    focused=$(sed -n 2p <<<"$input" | cut -d' ' -f2)
    kept=$(sed -n 2p <<<"$output")
    [[ -n $focused && -n $kept ]] || fail "no selection to be seen: input $input; output $output"
    ((${kept%% *} >= 200)) || fail "the output's kept selection is not drawn: $kept"
    ! grep -q " $focused\$" <<<"$output" \
        || fail "the output's kept selection looks focused, in $focused like the input's"
    xdotool key ctrl+c
    expect_clipboard 'Hello, World? Hello, World?' "Ctrl+C copies the focused input"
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

journey_paste_one_shot() {
    # Scripts and password managers offer the clipboard for one request
    # only: a paste must read it once, or the text is lost. Into each box,
    # 43,049 characters, long enough for the wait cursor.
    perl -CSD -Mutf8 -e 'print "Hello, World? 😀 café " x 1957, "end"' >"$work/input.txt"
    start_x
    start_vexlor
    local box
    for box in input output; do
        [[ $box == output ]] && xdotool key Tab
        xdotool key ctrl+a Delete
        # xclip serves one transfer and ends; asking for its targets is free.
        xclip -selection clipboard -loops 1 -i "$work/input.txt"
        until_ok 5 sh -c "xclip -selection clipboard -o -t TARGETS | grep -q UTF8_STRING" \
            || fail "xclip offers no text"
        xdotool key ctrl+v ctrl+a ctrl+c
        expect_clipboard_file "$work/input.txt" "a one-shot offer pasted into the $box and copied out"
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


journey_screen_reader() {
    # As a screen reader sees it: every control named, the egg found and
    # Unlock pressed through the accessibility tree's actions alone.
    start_x
    a11y_bus_start || fail "no accessibility bus"
    start_vexlor
    "$atspi" check >"$work/tree" 2>"$work/atspi.err" \
        || fail "$(cat "$work/atspi.err")"
    cat "$work/tree"
    find_window 'Vexlor' >/dev/null # once the splash has the focus, any key closes it
    xdotool key x
    until_ok 5 gone_from views 'Vexlor' || fail "a key left the splash open"
    xdotool windowactivate --sync "$main"
    xdotool key Escape
    expect_exit 0
}

journey_wayland() {
    # A native Wayland client under weston, whose seat takes xdotool's keys:
    # the route, each window exactly its client area (no title bar, no frame
    # drawn by Qt on the splash).
    xserver_start || fail "no X server"
    weston_start || fail "no Wayland compositor"
    a11y_bus_start || fail "no accessibility bus"
    use_weston
    wayland_launch_vexlor
    follow_route
}

journey_wayland_without_seat() {
    # A compositor with no keyboard or mouse at all: the program still starts
    # and shows its window, and ends cleanly when asked to.
    weston_start --headless || fail "no Wayland compositor"
    use_weston
    wayland_launch_vexlor
    kill -0 "$vexlor_pid" || fail "it did not survive its start"
    kill -TERM "$vexlor_pid"
    expect_exit 143 # not a crash's 134 or 139
}



journey_magnifier() {
    # Where a screen magnifier following the focus and the caret goes, at
    # each step of the route, at the screen's scale ($3), set as the user's
    # ~/.Xresources sets it (Xft.dpi), or as Vexlor itself sets it under
    # Xfce's window scaling (QT_SCALE_FACTOR) with $4 = qt.
    desktop_scale=$3
    start_x
    a11y_bus_start || fail "no accessibility bus"
    local scaling=()
    if [[ ${4:-} == qt ]]; then
        scaling=(QT_SCALE_FACTOR="$desktop_scale")
    elif [[ $desktop_scale != 1 ]]; then
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$(scaled 96 "$desktop_scale")"
    fi
    start_vexlor "${scaling[@]}"
    expect_magnified start
    after_step() { expect_magnified "$1"; }
    follow_route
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

# The main window's client area ("WIDTH HEIGHT") and About's ("X Y WIDTH
# HEIGHT") as the X server has them; then Esc, Esc close both and end it.
expect_window_areas() { # MAIN ABOUT WHAT
    read -r _ _ w h <<<"$(client_geometry "$main")"
    expect_equal "$w $h" "$1" "the main window $3"
    xdotool key alt+h
    about=$(find_window 'About Vexlor')
    expect_equal "$(client_geometry "$about")" "$2" "About $3"
    xdotool key Escape
    until_ok 5 gone_from views 'About Vexlor' || fail "Esc left About open"
    bring "$main_title"
    xdotool key Escape
    expect_exit 0
}

journey_scale_2() {
    start_x
    start_vexlor QT_SCALE_FACTOR=2
    expect_window_areas "758 330" "312 258 764 488" "at scale 2"
}

# Every finding of the validator fails, but for a missing homepage: there is
# no public one yet, and it is the owner's to give. AppStream 1.0 (Debian
# 13) warns of it, by a tag that older validators do not know, and so
# cannot be told to ignore.
validate_metainfo() {
    local override=(--override=url-homepage-missing=info)
    if appstreamcli validate --no-net "${override[@]}" "$1" >"$work/appstream.log" 2>&1; then
        return 0
    fi
    grep -q "'url-homepage-missing' is not recognized" "$work/appstream.log" \
        && appstreamcli validate --no-net "$1" >"$work/appstream.log" 2>&1 \
        || fail "metainfo invalid: $(cat "$work/appstream.log")"
}

# What an install puts in place: from the build, into a prefix of the
# journey's own, or, for a program already installed in /usr (the Debian
# package under autopkgtest), what is there.
journey_installed() {
    local build prefix=/usr size
    if [[ $vexlor != /usr/bin/vexlor ]]; then
        build=$(cd "$(dirname "$vexlor")/.." && pwd)
        prefix="$work/prefix"
        cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install failed"
    fi
    desktop-file-validate "$prefix"/share/applications/org.vexlor.Vexlor.desktop \
        || fail "desktop file invalid"
    validate_metainfo "$prefix"/share/metainfo/org.vexlor.Vexlor.metainfo.xml
    for size in 32 64 128 256; do
        expect_equal "$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/org.vexlor.Vexlor.png" |
            cut -d, -f1,2)" "PNG image data, $size x $size" "installed icon"
    done
    man -l "$prefix"/share/man/man1/vexlor.1* 2>"$work/man.log" | grep -q "look-alike characters" ||
        fail "manual page unreadable: $(cat "$work/man.log")"
    vexlor="$prefix/bin/vexlor"
    start_x
    start_vexlor
    xdotool key Escape
    expect_exit 0
}

journey_no_display() {
    # ENVIRONMENT | what the one line must say; each ends with exit code 1,
    # within seconds. A copy of the program whose qt.conf shows it only
    # Qt's X11 plugin stands for a machine without qt6-wayland; a socket
    # that greets back stands for a live compositor, one that never reads
    # for a frozen one, a closed one for one that died; an X server that
    # wants a cookie for a refused login; a stopped one for a frozen Xwayland.
    mkdir -p "$work/bin" "$work/plugins/platforms" "$work/runtime"
    ln -s "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins/platforms/libqxcb.so" \
        "$work/plugins/platforms/"
    cp "$vexlor" "$work/bin/vexlor"
    printf '[Paths]\nPlugins=%s\n' "$work/plugins" >"$work/bin/qt.conf"
    perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or die' \
        "$work/runtime/wayland-dead" # closed as perl ends
    touch "$work/runtime/wayland-file"
    perl -MIO::Socket::UNIX -e 'my $s = IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1)
                                or die; while (my $c = $s->accept) { $c->sysread(my $b, 12); $c->syswrite($b) }' \
        "$work/runtime/wayland-7" &
    started "$!"
    perl -MIO::Socket::UNIX -e 'my $s = IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1)
                                or die; sleep 600' "$work/runtime/wayland-frozen" &
    started "$!"
    until_ok 5 test -S "$work/runtime/wayland-7" -a -S "$work/runtime/wayland-frozen" \
        || fail "no stand-in Wayland sockets"
    xserver_start --cookie || fail "no X server with a cookie"
    local refusing=$DISPLAY
    xserver_start || fail "no X server to stop"
    local frozen=$DISPLAY
    kill -STOP "$xserver_pid"
    local rt="XDG_RUNTIME_DIR=$work/runtime"
    # A display no X server on this machine has, and no X server's port.
    local absent=55 port=77
    while [[ -e /tmp/.X$absent-lock || -e /tmp/.X11-unix/X$absent ]]; do absent=$((absent + 1)); done
    while (echo >/dev/tcp/127.0.0.1/$((6000 + port))) 2>/dev/null; do port=$((port + 1)); done
    local rows=(
        "$vexlor||no graphical display found"
        "$vexlor|QT_QPA_PLATFORM=|no graphical display found"
        "$vexlor|QT_QPA_PLATFORM=;|no graphical display found"
        "$vexlor|DISPLAY=:$absent|cannot open the X display :$absent"
        "$vexlor|DISPLAY=localhost:$port|cannot open the X display localhost:$port"
        "$vexlor|DISPLAY=$refusing|the X display $refusing refused the connection"
        "$vexlor|DISPLAY=$refusing XAUTHORITY=/dev/null|the X display $refusing refused the connection"
        "$vexlor|DISPLAY=$frozen|the X display $frozen takes connections but does not answer"
        "$vexlor|WAYLAND_DISPLAY=wayland-77 $rt|cannot connect to the Wayland display wayland-77"
        "$vexlor|WAYLAND_DISPLAY=wayland-dead $rt|cannot connect to the Wayland display wayland-dead"
        "$vexlor|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-dead $rt|cannot connect to the Wayland display wayland-dead"
        "$vexlor|QT_QPA_PLATFORM=wayland $rt|cannot connect to the Wayland display wayland-0"
        "$vexlor|WAYLAND_DISPLAY=wayland-frozen $rt|the Wayland display wayland-frozen takes connections but does not answer"
        "$vexlor|DISPLAY=:$absent WAYLAND_DISPLAY=wayland-77 $rt|cannot connect to the Wayland display wayland-77"
        "$work/bin/vexlor|WAYLAND_DISPLAY=wayland-7 $rt|apt-get install qt6-wayland"
        "$vexlor|QT_QPA_PLATFORM=linuxfb|window system \"linuxfb\""
        "$vexlor|QT_QPA_PLATFORM=eglfs|window system \"eglfs\""
        "$vexlor|QT_QPA_PLATFORM=minimalegl|window system \"minimalegl\""
        "$vexlor|QT_QPA_PLATFORM=nosuchplatform|no window system \"nosuchplatform\""
        "ulimit|DISPLAY=$refusing|only 8 files may be open at once"
    )
    local row program environment expected code lines
    for row in "${rows[@]}"; do
        IFS='|' read -r program environment expected <<<"$row"
        code=0
        local limit=()
        [[ $program == ulimit ]] && program=$vexlor limit=(prlimit --nofile=8)
        # shellcheck disable=SC2086 # the environment is a list of words
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XAUTHORITY \
            $environment timeout 10 "${limit[@]}" "$program" >"$work/out" 2>"$work/err" || code=$?
        expect_equal "$code" 1 "exit code with [$environment]: $(cat "$work/err")"
        lines=$(grep -c . "$work/err" || true)
        expect_equal "$lines" 1 "lines said with [$environment]: $(cat "$work/err")"
        grep -qF -- "$expected" "$work/err" || fail "with [$environment] it said: $(cat "$work/err")"
        echo "[$environment] exit $code: $(cat "$work/err")"
    done

    # A display that is not there, or does not answer, is passed over for
    # one that does: the program runs there, and says nothing of the other.
    xserver_start --wm || fail "no X server"
    for environment in "QT_QPA_PLATFORM=wayland;xcb $rt" \
        "QT_QPA_PLATFORM=wayland;xcb WAYLAND_DISPLAY=wayland-file $rt" \
        "WAYLAND_DISPLAY=wayland-frozen $rt"; do
        # shellcheck disable=SC2086
        env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR $environment "$vexlor" >"$work/vexlor.log" 2>&1 &
        vexlor_pid=$!
        started "$vexlor_pid"
        find_window "$main_title" >/dev/null
        xdotool key Escape
        expect_exit 0
        ! grep -qi wayland "$work/vexlor.log" || fail "[$environment] spoke of Wayland: $(cat "$work/vexlor.log")"
        echo "[$environment] ran on X and ended with exit 0"
    done
}

journey_resetting_server() {
    # An X server started by hand resets each time its last client leaves.
    # Vexlor starts right after another client has left, time after time,
    # and comes up every time, as a bare Qt program does.
    xserver_start --resets || fail "no X server"
    shown_or_ended() {
        ! kill -0 "$vexlor_pid" 2>/dev/null || xwininfo -root -tree | grep -qF "\"$main_title\""
    }
    local round
    for round in $(seq 100); do
        xprop -root _NET_SUPPORTED >/dev/null 2>&1 || true
        launch_vexlor
        until_ok 20 shown_or_ended || fail "round $round: no window"
        kill -0 "$vexlor_pid" 2>/dev/null || fail "round $round: it ended: $(cat "$work/vexlor.log")"
        kill -TERM "$vexlor_pid"
        wait "$vexlor_pid" || true
    done
    echo "$round starts, each shown"
}

journey_text_size() {
    # The desktop's text size at 16 points, set in qt6ct as a user does: the
    # whole design grows by 16/11, as the X server shows it.
    mkdir -p "$work/config/qt6ct"
    printf '[Fonts]\ngeneral="Liberation Sans,16,-1,5,50,0,0,0,0,0"\n' >"$work/config/qt6ct/qt6ct.conf"
    start_x
    start_vexlor QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$work/config"
    expect_window_areas "551 240" "227 188 556 355" "at 16 points"
}

journey_high_contrast() {
    # GTK's two high-contrast themes, as a GNOME user picks them for Qt
    # programs through Qt's GTK platform theme: the window takes the
    # theme's colours, and the edge of every box and button stands 3:1 or
    # more against the window, as the X server shows it.
    start_x
    local theme window edge ratio control
    for theme in HighContrastInverse:000000 HighContrast:FFFFFF; do
        # Full stacks, so that the suppression of what GTK keeps sees it.
        start_vexlor "$(asan_full_stacks)" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="${theme%:*}"
        window=$(colours_in "$main" 330 70 40 40 | head -1 | cut -d' ' -f2)
        expect_equal "$window" "${theme#*:}" "the window's colour with GTK_THEME=${theme%:*}"
        # The row of pixels just above each box and button: the input, the
        # output, Translate, Close, Hints/Tips (the design's twips / 15).
        for control in "8 31 313 1" "8 87 313 1" "8 127 81 1" "104 127 81 1" "200 127 73 1"; do
            edge=$(colours_in "$main" $control | head -1 | cut -d' ' -f2)
            ratio=$(contrast "$edge" "$window")
            awk -v r="$ratio" 'BEGIN {exit !(r >= 3)}' \
                || fail "${theme%:*}: the edge above ($control) is $edge, $ratio:1 against the window"
        done
        echo "${theme%:*}: window $window, edges at 3:1 or more"
        xdotool key Escape
        expect_exit 0
    done
}

journey_keyboard_layouts() {
    # Typed as people who write otherwise type, through the X server's own
    # keymap: Compose and dead keys, then Hebrew and Arabic. Each text comes
    # out byte for byte through Translate, and a right-to-left line sits at
    # the right of both boxes.
    need setxkbmap
    start_x
    setxkbmap -layout us -option compose:ralt
    start_vexlor LANG=C.UTF-8
    xdotool key Multi_key e apostrophe Multi_key asciitilde n
    setxkbmap -layout us -variant intl
    xdotool key dead_acute e dead_diaeresis u
    setxkbmap -layout us
    xdotool type --delay 20 ' Hello?'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard 'éñéü Hë||ø¿' "Compose and dead keys, translated"
    # The boxes' insides, from the design (twips / 15), past their borders.
    local input='11 35 307 19' output='11 91 307 19' layout keys text
    for layout in il ara; do
        case $layout in
        il) keys='hebrew_shin hebrew_lamed hebrew_waw hebrew_finalmem' text='שלום' ;;
        ara) keys='Arabic_meem Arabic_ra Arabic_hah Arabic_beh Arabic_alef' text='مرحبا' ;;
        esac
        xdotool key shift+Tab ctrl+a
        setxkbmap -layout "$layout"
        # shellcheck disable=SC2086 # one key a word
        xdotool key $keys
        setxkbmap -layout us
        xdotool key Return
        # shellcheck disable=SC2086 # X Y W H
        at_right() { [[ $(ink_side "$main" $1) == r ]]; }
        until_ok 5 at_right "$output" || fail "$layout: the translation does not sit at the right"
        at_right "$input" || fail "$layout: the input does not sit at the right"
        xdotool key ctrl+a ctrl+c
        expect_clipboard "$text" "$layout, translated"
        echo "$layout: $text, at the right of both boxes"
    done
    xdotool key Escape
    expect_exit 0
}

# Through an input method already started, as a writer of that language
# types: KEYS compose text that is drawn in the input before it is
# committed; Translate clicked then (after COMMIT, the keys that commit it,
# where the engine drops what it composes when the focus leaves) keeps it,
# as COMPOSED; then WORD_KEYS, committed as WORD, and Latin letters, typed
# after SWITCH LATIN, come out byte for byte through Translate.
input_method_route() { # SWITCH ENGINE LATIN KEYS COMMIT COMPOSED WORD_KEYS WORD
    local switch=$1 engine=$2 latin=$3 keys=$4 commit=$5 composed=$6 word_keys=$7 word=$8 x y
    "$switch" "$engine"
    xdotool type --delay 80 "$keys"
    composing() { composing_shown "$main" 11 35 307 19; } # the input, from the design
    until_ok 5 composing || fail "$engine: nothing drawn in the input while composing"
    # shellcheck disable=SC2086 # none, or one key a word
    [[ -z $commit ]] || xdotool key $commit
    read -r x y _ _ <<<"$(client_geometry "$main")"
    xdotool mousemove $((x + 48)) $((y + 144)) click 1 # Translate
    xdotool key ctrl+a ctrl+c
    expect_clipboard "$composed" "$engine: what Translate committed, translated"
    xdotool key shift+Tab ctrl+a
    xdotool type --delay 80 "$word_keys"
    "$switch" "$latin"
    xdotool type --delay 20 ' Hello?'
    xdotool key Return ctrl+a ctrl+c
    expect_clipboard "$word Hë||ø¿" "$engine and Latin, translated"
    echo "$engine: $composed, then $word Hë||ø¿"
    xdotool key Escape
    expect_exit 0
}

journey_input_method_fcitx5() {
    # Korean through fcitx5 and its Qt 6 frontend: ㅎ ㅏ ㄴ compose 한.
    start_x
    session_bus_start || fail "no session bus"
    fcitx5_start || fail "no fcitx5"
    start_vexlor LANG=C.UTF-8 QT_IM_MODULE=fcitx
    input_method_route fcitx5_to hangul keyboard-us gks '' '한' 'gksrnr' '한국'
}

journey_input_method_ibus() {
    # Chinese through IBus and Qt's own IBus support: pinyin converted
    # through libpinyin's candidates. With Qt 6.4 Translate commits what is
    # being composed; with Qt 6.8 (Debian 13) a composition left open is
    # dropped as the focus leaves, so there Space takes the first candidate
    # before Translate is clicked.
    start_x
    session_bus_start || fail "no session bus"
    ibus_start || fail "no IBus"
    start_vexlor LANG=C.UTF-8 QT_IM_MODULE=ibus
    local commit=''
    dpkg --compare-versions "$(/usr/lib/qt6/bin/qtpaths --qt-version)" ge 6.8 && commit=space
    input_method_route ibus_to libpinyin xkb:us::eng nihao "$commit" '你好' 'zhongguo ' '中国'
}

journey_qt_test_on_x11() {
    # A Qt test suite that needs a real X server: $3, on Qt's xcb platform.
    xserver_start --wm || fail "no X server"
    QT_QPA_PLATFORM=xcb "$test_binary" || fail "$(basename "$test_binary") failed"
}

journey_looks_on_real_servers() {
    # The start's looks, read against a real Xvfb and a real weston: $3.
    xserver_start || fail "no X server"
    weston_start --headless 2 || fail "no Wayland compositor"
    "$test_binary" || fail "$(basename "$test_binary") failed"
}

test_binary=${3:-}
"journey_$journey" "$@"
echo "PASS ($journey)"
