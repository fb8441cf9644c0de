# Sourced after journey.sh: the Orca screen reader, as a blind user runs
# it, on the journey's X server and accessibility bus, speaking through
# speech-dispatcher and espeak-ng into a null audio device (there is no
# sound card here). What Orca spoke is read from Orca's own speech log.
#   orca_start             after a11y_bus_start; skips (exit 77) without Orca
#   said_mark              a mark in the speech log, for what comes after it
#   expect_said MARK TEXT WHAT  Orca speaks a phrase holding TEXT after MARK
#   speech_since MARK      every phrase spoken after MARK

orca_start() {
    command -v orca >/dev/null && command -v speech-dispatcher >/dev/null \
        || skip "needs orca and speech-dispatcher (scripts/setup.sh --tests)"
    local home=$work/orca-home
    mkdir -p "$home" "$work/speechd"
    # Orca keeps its settings in HOME; a fresh one gives its defaults.
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    printf 'default_driver=null\n' >"$home/.libao"

    # A private speech-dispatcher, in the foreground, so it ends with the test.
    cp -r /etc/speech-dispatcher/. "$work/speechd/"
    printf 'AudioOutputMethod "libao"\nDefaultModule espeak-ng\n' >>"$work/speechd/speechd.conf"
    speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
        --socket-path "$work/speechd.sock" --config-dir "$work/speechd" \
        --log-dir "$work" >"$work/speechd.log" 2>&1 &
    xserver_pids+=($!)
    until_ok 10 test -S "$work/speechd.sock" || fail "speech-dispatcher did not start"
    export SPEECHD_ADDRESS=unix_socket:$work/speechd.sock

    # Orca records each phrase it speaks in its "speech" log; a handler on it,
    # installed as Python starts, writes them out line by line (Orca's debug
    # file is buffered). Orca is Debian's, on Debian's own Python.
    mkdir -p "$work/orca-python"
    cat >"$work/orca-python/sitecustomize.py" <<'EOF'
import logging, os
handler = logging.FileHandler(os.environ["VEXLOR_SPEECH_LOG"], encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)
EOF
    : >"$work/speech.txt"
    PYTHONPATH=$work/orca-python VEXLOR_SPEECH_LOG=$work/speech.txt \
        /usr/bin/python3 "$(command -v orca)" >"$work/orca.log" 2>&1 &
    xserver_pids+=($!)
    until_ok 30 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$work/speech.txt" \
        || fail "Orca did not start"
}

said_mark() {
    wc -l <"$work/speech.txt"
}

speech_since() {
    tail -n +"$(($1 + 1))" "$work/speech.txt" | sed -n "s/^SPEECH OUTPUT: '\(.*\)'.*/\1/p"
}

expect_said() {
    until_ok 10 sh -c "tail -n +$(($1 + 1)) '$work/speech.txt' | grep -qF -- \"\$0\"" "$2" \
        || fail "$3: Orca did not say \"$2\"; it said: $(speech_since "$1" | grep -v "^.\{1,12\} $")"
}
