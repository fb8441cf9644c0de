# Sourced after journey.sh: the Orca screen reader, as a blind user runs
# it, on the journey's X server and accessibility bus, speaking through
# speech-dispatcher and espeak-ng into a null audio device (there is no
# sound card here). What Orca spoke, and what it put on its braille line
# (with no display there, but logged all the same), is read from Orca's own
# debug log.
#   orca_start             after a11y_bus_start
#   said_mark              a mark in the log, for what comes after it
#   expect_said MARK TEXT WHAT [ROLE]  Orca speaks, after MARK, a phrase
#                          holding TEXT (and ROLE, a word Orca's releases
#                          share: "button" for "push button" in Orca 43)
#   expect_brailled MARK TEXT WHAT [ROLE]  Orca's braille line, after MARK,
#                          ends in TEXT, or in TEXT and a role holding ROLE,
#                          or a line of text's own end after it
#   speech_since MARK, braille_since MARK  every phrase, every braille line

orca_start() {
    need orca speech-dispatcher
    local home=$work/orca-home
    mkdir -p "$home" "$work/speechd"
    # Orca keeps its settings in HOME; a fresh one gives its defaults.
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    printf 'default_driver=null\n' >"$home/.libao"
    # Orca's defaults, but with tooltips presented on hover, as a user who
    # reads them with the mouse sets it (Preferences, Speech).
    mkdir -p "$XDG_DATA_HOME/orca"
    cat >"$XDG_DATA_HOME/orca/user-settings.conf" <<'EOF'
{"general": {"startingProfile": ["Default", "default"], "firstStart": false},
 "profiles": {"default": {"profile": ["Default", "default"], "presentToolTips": true}},
 "pronunciations": {}, "keybindings": {}}
EOF

    # A private speech-dispatcher, in the foreground, so it ends with the test.
    cp -r /etc/speech-dispatcher/. "$work/speechd/"
    printf 'AudioOutputMethod "libao"\nDefaultModule espeak-ng\n' >>"$work/speechd/speechd.conf"
    background speechd speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
        --socket-path "$work/speechd.sock" --config-dir "$work/speechd" --log-dir "$work"
    # Orca writes each phrase it speaks to its debug log ("SPEECH OUTPUT:
    # '...'"), but buffered; opened line by line, it can be read as it goes.
    # Orca is Debian's, on Debian's own Python.
    mkdir -p "$work/orca-python"
    cat >"$work/orca-python/sitecustomize.py" <<'EOF'
import builtins, os
_open, _log = builtins.open, os.environ["VEXLOR_ORCA_LOG"]
def _line_by_line(file, mode="r", *args, **kwargs):
    if file == _log and "w" in mode:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)
builtins.open = _line_by_line
EOF
    : >"$work/speech.txt"
    # Orca's launcher refuses to start while pgrep finds another Orca of the
    # same user anywhere on the machine. In a process namespace of its own,
    # with its own /proc, it sees only itself; it dies with the namespace.
    PYTHONPATH=$work/orca-python VEXLOR_ORCA_LOG=$work/speech.txt background orca \
        unshare --pid --fork --kill-child --mount-proc \
        /usr/bin/python3 "$(command -v orca)" --debug-file="$work/speech.txt"
    until_ok 30 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$work/speech.txt" \
        || fail "Orca did not start"
}

said_mark() {
    wc -l <"$work/speech.txt"
}

# The phrases alone, without the echo of keys ("H ", "left shift ").
speech_since() {
    tail -n +"$(($1 + 1))" "$work/speech.txt" | perl -ne "print \"\$1\n\" if /SPEECH OUTPUT: '(.*?)'(?:[ {[]|\$)/" \
        | grep -v " $"
}

expect_said() {
    until_ok 20 sh -c "tail -n +$(($1 + 1)) '$work/speech.txt' | grep -F 'SPEECH OUTPUT:' \
                       | grep -F -- \"\$0\" | grep -qF -- \"\$1\"" "$2" "${4:-$2}" \
        || fail "$3: Orca did not say \"$2\"${4:+ as a $4}; it said: $(speech_since "$1")"
}

braille_since() {
    tail -n +"$(($1 + 1))" "$work/speech.txt" | sed -n "s/.*BRAILLE LINE:  '\(.*\)'\$/\1/p"
}

# The last TEXT on the line is the focused object's: what follows it is its
# role, or the rest of a line of text, not another control's name.
braille_ends_in() {
    braille_since "$1" | T=$2 R=${3:-} perl -ne '
        $found = 1 if /^.*\Q$ENV{T}\E(\s.*)?$/ && index($1 // "", $ENV{R}) >= 0;
        END { exit !$found }'
}

expect_brailled() {
    until_ok 20 braille_ends_in "$1" "$2" "${4:-}" ||
        fail "$3: Orca's braille line did not show \"$2\"${4:+ as a $4}; it showed: $(braille_since "$1" | tail -n 3)"
}
