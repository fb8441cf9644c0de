#!/usr/bin/env bash
# Tries Vexlor as a newcomer would, on a fresh minimal Debian root with
# nothing installed beforehand, shown on this test's own X server.
#   freshroot.sh SOURCE_DIR RELEASE run           the README's first command
#   freshroot.sh SOURCE_DIR RELEASE test          the README's test command:
#                                                 its unit tests, journeys
#                                                 and benchmark smoke runs
#   freshroot.sh SOURCE_DIR RELEASE deb PACKAGE   apt-get install ./PACKAGE,
#                                                 run vexlor, then purge it
# RELEASE is a Debian code name (bookworm, trixie). Needs root and
# debootstrap; exits 77 (skipped) without them. Each pristine root is made
# once with debootstrap from this machine's own Debian source and kept as
# an archive in $VEXLOR_TEST_CACHE (default /var/cache/vexlor-tests).
set -euo pipefail

source_dir=$(cd "$1" && pwd)
release=$2
mode=$3
package=${4:-}
source "$source_dir/tests/lib/journey.sh"
journey_label="fresh $release root, $mode"
[[ $(id -u) -eq 0 ]] || skip "needs root, for chroot and mounts"
command -v debootstrap >/dev/null || skip "needs debootstrap (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "needs unshare (util-linux)"
[[ $mode == run || $mode == test ]] || [[ $mode == deb && -f $package ]] \
    || { echo "usage: $0 SOURCE_DIR RELEASE run|test|deb PACKAGE" >&2; exit 2; }

if [[ -n ${FRESHROOT_INSIDE:-} ]]; then
    root=$FRESHROOT_INSIDE
    inside_mode=1
fi

cache=${VEXLOR_TEST_CACHE:-/var/cache/vexlor-tests}
pristine=$cache/$release-minbase.tar.gz

# Anything still mounted at or below the root. The mounts are made in a
# private mount namespace and so vanish with it, but a recursive delete
# through a mounted host folder would wipe the host's files: check first.
mounted_inside() {
    awk -v r="$root" '$5 == r || index($5, r "/") == 1 {found = 1} END {exit !found}' \
        /proc/self/mountinfo
}

stop_root_processes() {
    local proc
    for proc in /proc/[0-9]*; do
        [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root"* ]] && kill -9 "${proc#/proc/}" 2>/dev/null
    done
    return 0
}

tidy_root() {
    stop_root_processes
    [[ -n ${inside_pid:-} ]] && wait "$inside_pid" 2>/dev/null
    if mounted_inside; then
        echo "leaving $work in place: something is still mounted inside it" >&2
        work=
    fi
}

make_pristine() {
    local mirror
    # The machine's own Debian archive, as its apt configuration names it,
    # whichever release the machine runs: it serves the others too.
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Label: Debian' \
        | head -1)
    [[ -n $mirror ]] || skip "no Debian archive in this machine's apt configuration"
    echo "Making a pristine $release root from $mirror (kept in $pristine)"
    mkdir -p "$cache" "$work/new"
    debootstrap --variant=minbase "$release" "$work/new" "$mirror" >"$work/debootstrap.log" 2>&1 \
        || fail "debootstrap failed: $(tail -n 20 "$work/debootstrap.log")"
    tar -C "$work/new" --numeric-owner -czf "$pristine.part" .
    mv "$pristine.part" "$pristine"
    rm -rf --one-file-system "$work/new"
}

# Runs in a private mount namespace: every mount dies with it.
inside() {
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # No services start inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"

    local script
    case $mode in
    run) script='cd /root/vexlor && bash scripts/run.sh' ;;
    # The test command's first pass without the fresh-root and package
    # checks, which would nest roots: the builds and tests a user runs.
    test) script='cd /root/vexlor && bash scripts/setup.sh --tests && cmake --preset default &&
                  cmake --build --preset default && ctest --preset default -LE "freshroot|package|desktop"' ;;
    deb) script='apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q /root/vexlor.deb && exec vexlor' ;;
    esac
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "$script"
}

if [[ -n ${inside_mode:-} ]]; then
    inside
fi

journey_begin "fresh $release root, $mode" /var/tmp
journey_tidy=tidy_root
root=$work/root
started=$SECONDS
[[ -s $pristine ]] || make_pristine
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$pristine"
echo "Fresh root ready after $((SECONDS - started)) s"

if [[ $mode == deb ]]; then
    cp "$package" "$root/root/vexlor.deb"
else
    source_copy "$source_dir" "$root/root/vexlor"
fi

xserver_start --wm || fail "no X server"
limit=1500
[[ $mode == test ]] && limit=2400
FRESHROOT_INSIDE=$root timeout "$limit" unshare --mount --propagation private \
    "$0" "$@" >"$work/inside.log" 2>&1 &
inside_pid=$!

if [[ $mode == test ]]; then
    code=0
    wait "$inside_pid" || code=$?
    inside_pid=
    grep -E "tests passed|Failed|Skipped|Not Run" "$work/inside.log" || true
    if ((code != 0)); then
        # What the failed tests printed, which the tail below would cut.
        sed -n '/^[0-9]*\/[0-9]* Test *#[0-9]*: .*Failed/,/^ *Start /p' "$work/inside.log" | tail -n 300 >&2
        fail "the test command ended with $code"
    fi
    echo "PASS (fresh $release root, test) in $((SECONDS - started)) s"
    exit 0
fi

# Installing and building inside takes minutes; stop waiting if it ends.
shown_or_ended() {
    view_of "$main_title" || ! kill -0 "$inside_pid" 2>/dev/null
}
until_ok "$limit" shown_or_ended || fail "no main window within $limit s"
kill -0 "$inside_pid" 2>/dev/null || fail "it ended before its main window appeared"
main=$(find_window "$main_title")
echo "Main window shown after $((SECONDS - started)) s"
xdotool key Escape
vexlor_pid=$inside_pid
expect_exit 0 30
inside_pid=

if [[ $mode == deb ]]; then
    # Purging must leave no file of the package behind.
    chroot "$root" dpkg -L vexlor >"$work/files" || fail "vexlor is not installed"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vexlor >"$work/purge.log" 2>&1 \
        || fail "purge failed: $(cat "$work/purge.log")"
    left=()
    while read -r file; do
        [[ -f "$root$file" || -L "$root$file" ]] && left+=("$file")
    done <"$work/files"
    ((${#left[@]} == 0)) || fail "purge left files behind: ${left[*]}"
    ! chroot "$root" dpkg -s vexlor >/dev/null 2>&1 || fail "vexlor still known to dpkg after purge"
fi
echo "PASS (fresh $release root, $mode) in $((SECONDS - started)) s"
