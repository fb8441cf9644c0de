# Sourced after journey.sh: a day of use in an hour. Random user actions,
# picked by a seeded generator, each done as a user does it through the
# route's own vocabulary (keys, type_text, bring, views), and after each a
# model of what the user should then see, checked against what AT-SPI and
# the window manager show: the text of each box, which windows are open
# (About never twice), which one has the keyboard, the program still
# running, or ended with 0 when its last window closed (a new run then
# starts). A failure ends with its seed and the shortest list of actions
# that still fails, shrunk by replaying parts of it.
#   soak_start            Vexlor started ($soak_launch: launch_vexlor, or a
#                         native one), its state known
#   soak_run SECONDS SEED actions for that long; each goes to
#                         $work/actions, one a line, as it is done
#   soak_replay FILE      those actions again, on a new run
#   soak_shrink FILE      prints the shortest list of FILE's actions that
#                         still fails, within $soak_shrink_seconds
#   soak_x11=1            on X11: clicks too, and texts offered once by
#                         another program (other scripts, emoji, several
#                         lines, 43,049 characters)
#   soak_one_run=1        the user never closes the program: one process
#                         for the whole soak, for its memory over hours
# Memory goes to $work/memory every 20 actions ("ACTIONS RESIDENT_KB
# CHARACTERS": the boxes' text, which the user makes as long as they like),
# each action's time until it shows what it should to $work/latency (an
# upper bound: the reads through AT-SPI are in it).

soak_launch=launch_vexlor
soak_x11=
soak_one_run=${VEXLOR_SOAK_ONE_RUN:-0}
soak_shrink_seconds=300
main_area=
# Typed: what every keyboard has. Other scripts and emoji come from other
# programs, through the clipboard: xdotool types a character its keymap
# lacks by mapping a spare key to it for the stroke, and the program may
# read the key before the new map and drop it, as no user's keyboard
# would (the keyboard-layout journeys type them with real layouts).
soak_texts=('Hello, World?' 'a' 'The quick brown fox' 'Odd, yes?' 'A-Z 0-9 ~!@#$%^&*()_+')

# The one-shot clipboard owner's offers: several lines, a family emoji,
# right to left, 43,049 characters.
soak_offers() {
    printf 'line one\nline two'
    printf '\0'
    printf '👩‍👩‍👧 and 🇫🇷'
    printf '\0'
    printf 'مرحبا, שלום?'
    printf '\0'
    perl -CSD -Mutf8 -e 'print "Hello, World? 😀 café " x 1957, "end"'
}

soak_start() {
    mkdir -p "$work/model"
    : >"$work/model/input" && : >"$work/model/output"
    "$soak_launch"
    soak_runs=$((${soak_runs:-0} + 1))
    echo "$vexlor_pid" >"$work/vexlor.pid"
    until_ok 10 view_of "$main_title" || fail "no main window"
    until_ok 10 soak_read || fail "the new run is not in the accessibility tree"
    soak_read
    [[ -z $soak_x11 ]] || main_area=$(view_of "$main_title" | cut -d'|' -f2,3 | tr '|' ' ')
}

# soak_read: the state as the user sees it, into s_* and $work/now/.
soak_read() {
    mkdir -p "$work/now"
    local line
    s_windows= s_focus= s_input= s_output= s_unlock=
    while IFS= read -r line; do
        case $line in
        windows\|*) s_windows=${line#windows|} ;;
        focus\|*) s_focus=${line#focus|} ;;
        unlock\|*) s_unlock=${line#unlock|} ;;
        input\|*) s_input=${line#input|} ;;
        output\|*) s_output=${line#output|} ;;
        esac
    done < <("$atspi" state "$work/now" 2>/dev/null)
    [[ -n $s_windows ]]
}

# The model keeps each box's text as the user made it, in $work/model/
# (input, output); the output box shows its line breaks as spaces, as Qt's
# line edit does. What it expects after the action: e_windows (sorted
# titles), e_input and e_output (the texts, files),
# e_focused (the window with the keyboard, or empty), e_unlock (yes: About
# shows Unlock), e_exit (1: the program ends with 0).
soak_expect_unchanged() {
    e_windows=$s_windows e_focused= e_exit= e_unlock=
    cp "$work/model/input" "$work/e_input" && e_input=$work/e_input
    cp "$work/model/output" "$work/e_output" && e_output=$work/e_output
}

# Where the caret and selection of BOX (input, output) are: end, all, or
# elsewhere.
caret_of() {
    local caret start end count
    IFS='|' read -r caret start end count <<<"$([[ $1 == input ]] && echo "$s_input" || echo "$s_output")"
    if ((start != end)); then
        ((start == 0 && end == count)) && echo all || echo elsewhere
    else
        ((caret == count)) && echo end || echo elsewhere
    fi
}

# as_shown FILE: a line edit's text as it shows it, control characters and
# line and paragraph separators as spaces.
as_shown() {
    perl -CSD -0777 -pe 's/[\x00-\x1f\x{2028}\x{2029}\x{fffc}]/ /g' "$1"
}

# e_output after Translate: the input translated, over the kept selection
# or at the caret.
expect_translated() {
    translate_file "$work/model/input" >"$work/translated"
    case $(caret_of output) in
    all) cp "$work/translated" "$work/e_output" ;;
    end) cat "$work/model/output" "$work/translated" >"$work/e_output" ;;
    *) fail "the output's caret is at $s_output, where no action of the model puts it" ;;
    esac
}

focused_box() {
    case $s_focus in
    'To Translate') echo input ;;
    Translation) echo output ;;
    esac
}

has_window() { [[ "|$s_windows|" == *"|$1|"* ]]; }

# Whether the user can bring TITLE forward: on X11 through the window
# manager, always; under weston, by a click into it, while no newer
# window (About over the main window, the splash over both) may cover it.
reachable() {
    has_window "$1" || return 1
    [[ -n $soak_x11 ]] && return 0
    case $1 in
    "$main_title") ! has_window 'About Vexlor' && ! has_window Vexlor ;;
    'About Vexlor') ! has_window Vexlor ;;
    *) return 0 ;;
    esac
}

windows_without() {
    local title titles out=()
    IFS='|' read -ra titles <<<"$s_windows"
    for title in "${titles[@]}"; do [[ $title == "$1" ]] || out+=("$title"); done
    (IFS='|' && echo "${out[*]}")
}

windows_with() {
    local titles
    IFS='|' read -ra titles <<<"$s_windows"
    printf '%s\n' "${titles[@]}" "$1" | grep -v '^$' | sort -u | paste -sd'|'
}

# The actions, each NAME|ARGUMENT, done as a user does them. soak_do
# returns 2 where the action makes no sense now (it is then not done).
soak_do() {
    local name=${1%%|*} argument=${1#*|} box
    soak_expect_unchanged
    box=$(focused_box)
    # Every action but the splash's and a switch is in a window to bring.
    case $name in
    about_close | egg | unlock) reachable 'About Vexlor' || return 2 ;;
    splash_close | switch) ;;
    *) reachable "$main_title" || return 2 ;;
    esac
    case $name in
    type) # at the end of the focused box's text
        [[ -n $box ]] || return 2
        bring "$main_title"
        soak_to_end "$box"
        type_text "$argument"
        { cat "$work/model/$box"; printf '%s' "$argument"; } >"$work/e_$box"
        ;;
    replace) # the whole text of the focused box
        [[ -n $box ]] || return 2
        bring "$main_title"
        keys ctrl+a
        type_text "$argument"
        printf '%s' "$argument" >"$work/e_$box"
        ;;
    offer) # a program offers text once, and it is pasted at the end
        [[ $box == input ]] || return 2
        bring "$main_title"
        soak_offers | perl -0 -ne "print if \$. == $((argument + 1))" | tr -d '\0' >"$work/offer"
        xclip -selection clipboard -loops 1 -i "$work/offer"
        until_ok 5 sh -c 'xclip -selection clipboard -o -t TARGETS | grep -q UTF8_STRING' || fail "xclip offers no text"
        soak_to_end input
        keys ctrl+v
        cat "$work/model/input" "$work/offer" >"$work/e_input"
        ;;
    copy_paste) # the output's text, copied and pasted at the input's end
        # Not natively: Qt's Wayland plugin (found on 6.4) keeps the last
        # text copied to the process's end, and the leak checker then
        # reports it, as every text ever inserted that it shares.
        [[ $box == output && -n $soak_x11 ]] || return 2
        bring "$main_title"
        keys ctrl+a ctrl+c shift+Tab
        soak_to_end input
        keys ctrl+v
        cat "$work/model/input" "$work/model/output" >"$work/e_input"
        ;;
    select_all)
        [[ -n $box ]] || return 2
        bring "$main_title"
        keys ctrl+a
        ;;
    tab)
        has_window "$main_title" || return 2
        bring "$main_title"
        keys "$argument"
        ;;
    translate) # Enter in a box, Alt+T, Space on the button, or a click
        bring "$main_title"
        case $argument in
        Return) [[ -n $box ]] || return 2 && keys Return ;;
        alt+t) keys alt+t ;;
        space) [[ $s_focus == Translate ]] || return 2 && keys space ;;
        click) soak_clickable || return 2 && soak_click 48 144 ;;
        esac
        expect_translated
        e_focused=$main_title
        ;;
    hints) # Alt+H or a click: About opens, once, or comes forward
        bring "$main_title"
        case $argument in
        alt+h) keys alt+h ;;
        click) soak_clickable || return 2 && soak_click 245 144 ;;
        esac
        e_windows=$(windows_with 'About Vexlor') e_focused='About Vexlor'
        ;;
    about_close) # Esc, or Enter where it presses OK (the default)
        has_window 'About Vexlor' && ! has_window Vexlor || return 2
        [[ $argument == Escape || $s_focus == OK || $s_focus == 'Vexlor logo' ]] || return 2
        bring 'About Vexlor'
        keys "$argument"
        e_windows=$(windows_without 'About Vexlor') e_focused=$main_title
        ;;
    egg) # the icon, by Tab from OK and Space, or a double click: Unlock shows
        has_window 'About Vexlor' && ! has_window Vexlor || return 2
        case $argument in
        space) [[ $s_focus == OK ]] || return 2 && bring 'About Vexlor' && keys Tab space ;;
        click)
            [[ -n $soak_x11 ]] || return 2
            bring 'About Vexlor'
            local about
            about=$(view_of 'About Vexlor')
            xdotool mousemove $(($(cut -d'|' -f2 <<<"$about") + 34)) $(($(cut -d'|' -f3 <<<"$about") + 34)) \
                click --repeat 2 --delay 60 1
            ;;
        esac
        e_unlock=yes
        ;;
    unlock) # once the egg is found: Tab to Unlock, Space
        has_window 'About Vexlor' && ! has_window Vexlor && [[ $s_focus == 'Vexlor logo' ]] || return 2
        [[ $s_unlock == yes ]] || return 2
        bring 'About Vexlor'
        keys Tab space
        e_windows=$(windows_with Vexlor) e_focused=Vexlor
        ;;
    splash_close) # any key
        has_window Vexlor || return 2
        bring Vexlor
        keys "$argument"
        e_windows=$(windows_without Vexlor) e_focused='About Vexlor'
        ;;
    switch) # the window manager's way to another window
        reachable "$argument" || return 2
        bring "$argument"
        e_focused=$argument
        ;;
    close) # Close, by Alt+C: the program ends
        bring "$main_title"
        keys alt+c
        e_exit=1
        ;;
    *) fail "no action \"$name\"" ;;
    esac
}

# The caret to the end of a box's text, its selection gone: the end of the
# document in the input, of the line in the output.
soak_to_end() {
    [[ $1 == input ]] && keys ctrl+End || keys End
}

# The main window's buttons can be clicked: on X11, with no splash over
# them (it stays above the main window, as its owner's owner).
soak_clickable() {
    [[ -n $main_area ]] && ! has_window Vexlor
}

# A click in the main window, at X,Y of its client area.
soak_click() {
    local x y
    read -r x y <<<"$main_area"
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}

# The action the generator picks, by $RANDOM.
soak_pick() {
    local texts=("${soak_texts[@]}")
    local r=$((RANDOM % 100))
    # A user clears a box grown past 100,000 characters, as the tenth paste
    # of a long text makes each keystroke slow (Qt lays the whole paragraph
    # out again): half the actions replace the focused box's text then.
    if ((RANDOM % 2)) && (($(cat "$work/model/input" "$work/model/output" | wc -m) > 100000)); then
        echo "replace|${texts[RANDOM % ${#texts[@]}]}"
        return
    fi
    if ((r < 18)); then echo "type|${texts[RANDOM % ${#texts[@]}]}"
    elif ((r < 22)); then echo "replace|${texts[RANDOM % ${#texts[@]}]}"
    elif ((r < 27)) && [[ -n $soak_x11 ]]; then echo "offer|$((RANDOM % 4))"
    elif ((r < 30)); then echo "copy_paste|"
    elif ((r < 35)); then echo "select_all|"
    elif ((r < 47)); then local k=(Tab shift+Tab); echo "tab|${k[RANDOM % 2]}"
    elif ((r < 63)); then local t=(Return alt+t space click); echo "translate|${t[RANDOM % 4]}"
    elif ((r < 71)); then local h=(alt+h click); echo "hints|${h[RANDOM % 2]}"
    elif ((r < 77)); then local c=(Escape Return); echo "about_close|${c[RANDOM % 2]}"
    elif ((r < 82)); then local e=(space click); echo "egg|${e[RANDOM % 2]}"
    elif ((r < 87)); then echo "unlock|"
    elif ((r < 91)); then local k=(x Escape space); echo "splash_close|${k[RANDOM % 3]}"
    elif ((r < 99)) || ((soak_one_run)); then local w=("$main_title" 'About Vexlor' Vexlor); echo "switch|${w[RANDOM % 3]}"
    else echo "close|"
    fi
}

# soak_check: the state comes to be what the model expects.
soak_check() {
    soak_read || return 1
    [[ $s_windows == "$e_windows" ]] || return 1
    cmp -s "$work/now/input.txt" "$e_input" || return 1
    as_shown "$e_output" | cmp -s "$work/now/output.txt" - || return 1
    # About, or any window, listed once by the window manager too.
    [[ -z $(views | cut -d'|' -f1 | sort | uniq -d) ]] || return 1
    [[ -z $e_unlock || $s_unlock == "$e_unlock" ]] || return 1
    [[ -z $e_focused ]] || is_focused "$e_focused"
}

# soak_step ACTION: done and checked; 2 where it makes no sense now.
soak_step() {
    local started=$EPOCHREALTIME
    soak_do "$1" || return
    if [[ -n $e_exit ]]; then
        expect_exit 0
        soak_start
    else
        kill -0 "$vexlor_pid" 2>/dev/null || fail "after \"$1\": Vexlor ended: $(tail -5 "$work/vexlor.log")"
        # soak_check's reads stay in this shell, where the next step needs them.
        local deadline=$((SECONDS + 10 * ${VEXLOR_PATIENCE:-1}))
        until soak_check; do
            ((SECONDS < deadline)) || { soak_mismatch "$1"; return 1; }
            sleep 0.1
        done
        cp "$e_input" "$work/model/input" && cp "$e_output" "$work/model/output"
    fi
    echo "$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.0f", (b - a) * 1000}') $1" >>"$work/latency"
}

soak_mismatch() {
    local what="after \"$1\":"
    [[ $s_windows == "$e_windows" ]] || what+=" windows \"$s_windows\", not \"$e_windows\";"
    cmp -s "$work/now/input.txt" "$e_input" ||
        what+=" the input holds \"$(head -c 80 "$work/now/input.txt")\", not \"$(head -c 80 "$e_input")\";"
    as_shown "$e_output" | cmp -s "$work/now/output.txt" - ||
        what+=" the output holds \"$(head -c 80 "$work/now/output.txt")\", not \"$(as_shown "$e_output" | head -c 80)\";"
    [[ -z $(views | cut -d'|' -f1 | sort | uniq -d) ]] || what+=" a window listed twice: $(views | cut -d'|' -f1 | paste -sd,);"
    [[ -z $e_unlock || $s_unlock == "$e_unlock" ]] || what+=" no Unlock shown;"
    [[ -z $e_focused ]] || is_focused "$e_focused" || what+=" \"$e_focused\" does not have the keyboard;"
    echo "$what" >&2
}

soak_run() {
    local until=$((SECONDS + $1)) action count=0
    RANDOM=$2
    : >"$work/actions" && : >"$work/memory" && : >"$work/latency"
    soak_start
    while ((SECONDS < until)); do
        action=$(soak_pick)
        local status=0
        soak_step "$action" || status=$?
        ((status == 2)) && continue
        echo "$action" >>"$work/actions"
        ((status == 0)) || return 1
        count=$((count + 1))
        ((count % 20)) || echo "$count $(awk '/^VmRSS/ {print $2}' "/proc/$vexlor_pid/status") $(cat "$work/model/input" "$work/model/output" | wc -m)" >>"$work/memory"
    done
    soak_actions=$count
}

soak_replay() {
    local action status
    soak_start
    while IFS= read -r action; do
        status=0
        soak_step "$action" || status=$?
        ((status == 1)) && return 1
    done <"$1"
    return 0
}

# replay_fails FILE SECONDS: a new run, those actions, and a failure within
# that time (one that runs out counts as none); the run is ended either way.
replay_fails() {
    local code=0
    within "$2" soak_replay "$1" >"$work/replay.log" 2>&1 || code=$?
    kill -TERM "$(cat "$work/vexlor.pid")" 2>/dev/null || true
    wait "$(cat "$work/vexlor.pid")" 2>/dev/null || true
    ((code != 0))
}

# Delta debugging: drops ever smaller chunks while the rest still fails.
soak_shrink() {
    local deadline=$((SECONDS + soak_shrink_seconds)) n=2 count chunk i reduced
    cp "$1" "$work/shrunk"
    kill -TERM "$(cat "$work/vexlor.pid")" 2>/dev/null || true
    while count=$(wc -l <"$work/shrunk") && ((count > 1 && SECONDS < deadline)); do
        chunk=$(((count + n - 1) / n)) reduced=
        for ((i = 0; i < count && SECONDS < deadline; i += chunk)); do
            awk -v from=$((i + 1)) -v to=$((i + chunk)) 'NR < from || NR > to' "$work/shrunk" >"$work/candidate"
            if replay_fails "$work/candidate" $((deadline - SECONDS)); then
                mv "$work/candidate" "$work/shrunk"
                n=$((n > 2 ? n - 1 : 2)) reduced=1
                break
            fi
        done
        [[ -n $reduced ]] && continue
        ((n >= count)) && break
        n=$((2 * n < count ? 2 * n : count))
    done
    cat "$work/shrunk"
}
