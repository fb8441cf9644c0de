#!/usr/bin/env bash
# Tries Vexlor as a newcomer would, on a fresh minimal Debian root with
# nothing installed beforehand, shown on this test's own X server.
#   newcomer.sh SOURCE_DIR RELEASE run    the README's first command
#   newcomer.sh SOURCE_DIR RELEASE test   the README's test command, both
#                                          passes, but for the fresh roots and
#                                          packages, which would nest roots
# RELEASE is a Debian code name (bookworm, trixie). Needs root and
# debootstrap; exits 77 (skipped) without them.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
release=$2
mode=$3
source "$source_dir/tests/lib/journey.sh"
journey_label="fresh $release root, $mode"
[[ $mode == run || $mode == test ]] || { echo "usage: $0 SOURCE_DIR RELEASE run|test" >&2; exit 2; }
freshroot_needs

journey_begin "fresh $release root, $mode" /var/tmp
journey_tidy=freshroot_tidy
root=$work/root
started=$SECONDS
freshroot_new "$release" "$root"
echo "Fresh root ready after $((SECONDS - started)) s"
source_copy "$source_dir" "$root/root/vexlor"

case $mode in
run) script='cd /root/vexlor && bash scripts/run.sh' ;;
# The builds and tests a user runs, with the rounds on the release's own
# desktops (GNOME Shell, KWin, Xfce, sway, openbox), and the sanitizer pass.
# It runs niced beside the package builds, which hold the disk: a window that
# shows within 10 s here may take 20 there.
test) script='cd /root/vexlor && VEXLOR_PATIENCE=3 bash scripts/test.sh --here' ;;
esac
xserver_start --wm || fail "no X server"
freshroot_limit=1500
[[ $mode == test ]] && freshroot_limit=3300
in_root "$root" "$script" >"$work/inside.log" 2>&1 &
inside_pid=$!

if [[ $mode == test ]]; then
    code=0
    wait "$inside_pid" || code=$?
    grep -E "tests passed|Failed|Skipped|Not Run|^tests: " "$work/inside.log" || true
    if ((code != 0)); then
        # What the failed tests printed, which the tail below would cut, and
        # the logs the failed journeys inside kept.
        sed -n '/^[0-9]*\/[0-9]* Test *#[0-9]*: .*Failed/,/^ *Start /p' "$work/inside.log" | tail -n 300 >&2
        for kept in "$root"/tmp/vexlor-failed-*; do
            [[ -d $kept ]] && journey_keep "$kept"
        done
        fail "the test command ended with $code"
    fi
    echo "PASS (fresh $release root, test) in $((SECONDS - started)) s"
    exit 0
fi

# Installing and building inside takes minutes; stop waiting if it ends.
shown_or_ended() {
    view_of "$main_title" || ! kill -0 "$inside_pid" 2>/dev/null
}
until_ok "$freshroot_limit" shown_or_ended || fail "no main window within $freshroot_limit s"
kill -0 "$inside_pid" 2>/dev/null ||
    fail "it ended before its main window appeared: $(tail -n 40 "$work/inside.log")"
echo "Main window shown after $((SECONDS - started)) s"
xdotool key Escape
vexlor_pid=$inside_pid
expect_exit 0 30
echo "PASS (fresh $release root, $mode) in $((SECONDS - started)) s"
