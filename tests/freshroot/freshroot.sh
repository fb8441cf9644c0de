#!/usr/bin/env bash
# Tries Vexlor as a newcomer would, on a fresh minimal Debian 12 root with
# nothing installed beforehand, shown on this test's own X server.
#   freshroot.sh SOURCE_DIR run           the README's first command
#   freshroot.sh SOURCE_DIR deb PACKAGE   apt-get install ./PACKAGE, run
#                                         vexlor, then apt-get purge it
# Needs root and debootstrap; exits 77 (skipped) without them. The pristine
# root is made once with debootstrap and kept as an archive in
# $VEXLOR_TEST_CACHE (default /var/cache/vexlor-tests).
set -euo pipefail

source_dir=$(cd "$1" && pwd)
mode=$2
package=${3:-}
source "$source_dir/tests/lib/journey.sh"
journey_label="fresh root, $mode"
[[ $(id -u) -eq 0 ]] || skip "needs root, for chroot and mounts"
command -v debootstrap >/dev/null || skip "needs debootstrap (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "needs unshare (util-linux)"
[[ $mode == run ]] || [[ $mode == deb && -f $package ]] || { echo "usage: $0 SOURCE_DIR run|deb PACKAGE" >&2; exit 2; }

if [[ -n ${FRESHROOT_INSIDE:-} ]]; then
    root=$FRESHROOT_INSIDE
    inside_mode=1
fi

cache=${VEXLOR_TEST_CACHE:-/var/cache/vexlor-tests}
pristine=$cache/bookworm-minbase.tar.gz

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
    # The machine's own Debian source, as its apt configuration names it.
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' \
        'Release: bookworm' | head -1)
    [[ -n $mirror ]] || skip "no bookworm source in this machine's apt configuration"
    echo "Making a pristine Debian 12 root from $mirror (kept in $pristine)"
    mkdir -p "$cache" "$work/new"
    debootstrap --variant=minbase bookworm "$work/new" "$mirror" >"$work/debootstrap.log" 2>&1 \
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
    if [[ $mode == run ]]; then
        script='cd /root/vexlor && bash scripts/run.sh'
    else
        script='apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q /root/vexlor.deb && exec vexlor'
    fi
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "$script"
}

if [[ -n ${inside_mode:-} ]]; then
    inside
fi

journey_begin "fresh root, $mode" /var/tmp
journey_tidy=tidy_root
root=$work/root
started=$SECONDS
[[ -s $pristine ]] || make_pristine
mkdir -p "$root"
tar -C "$root" --numeric-owner -xzf "$pristine"
echo "Fresh root ready after $((SECONDS - started)) s"

if [[ $mode == run ]]; then
    source_copy "$source_dir" "$root/root/vexlor"
else
    cp "$package" "$root/root/vexlor.deb"
fi

xserver_start --wm || fail "no X server"
FRESHROOT_INSIDE=$root timeout 1500 unshare --mount --propagation private \
    "$0" "$@" >"$work/inside.log" 2>&1 &
inside_pid=$!

# Installing and building inside takes minutes; stop waiting if it ends.
shown_or_ended() {
    named "$main_title" || ! kill -0 "$inside_pid" 2>/dev/null
}
until_ok 1500 shown_or_ended || fail "no main window within 1500 s"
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
echo "PASS (fresh root, $mode) in $((SECONDS - started)) s"
