# Sourced by journey.sh: fresh minimal Debian roots, the machine of a user
# or a build daemon with nothing installed beforehand.
#   freshroot_needs           skips (77) where this machine cannot make one:
#                             not root, no debootstrap or unshare
#   freshroot_new RELEASE DIR a pristine root of that release (bookworm,
#                             trixie) at DIR; each is made once with
#                             debootstrap from the machine's own Debian
#                             archive and kept as an archive in
#                             $VEXLOR_TEST_CACHE (/var/cache/vexlor-tests)
#   freshroot_archive RELEASE that archive's path, made if need be
#   in_root DIR SCRIPT        runs SCRIPT with bash as root inside DIR, in a
#                             clean environment (LANG=C.UTF-8) with DISPLAY
#                             passed on, where set; its mounts die with
#                             it. Stopped after $freshroot_limit s, if set;
#                             with $freshroot_devpts set, it has terminals
#   freshroot_tidy            stops whatever still runs inside the roots
#                             made; set as the journey's tidy step

freshroot_cache=${VEXLOR_TEST_CACHE:-/var/cache/vexlor-tests}
freshroot_dirs=()

freshroot_needs() {
    [[ $(id -u) -eq 0 ]] || skip "needs root, for chroot and mounts"
    command -v debootstrap >/dev/null || skip "needs debootstrap (apt-get install debootstrap)"
    command -v unshare >/dev/null || skip "needs unshare (util-linux)"
}

# The machine's own Debian archive, as its apt configuration names it,
# whichever release the machine runs: it serves the others too.
freshroot_mirror() {
    apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Label: Debian' | head -1
}

freshroot_archive() {
    local release=$1 archive=$freshroot_cache/$1-minbase.tar.gz mirror new lock
    mkdir -p "$freshroot_cache"
    # Made once, for all the checks that run side by side: the first makes
    # it, the others wait for it.
    exec {lock}>"$archive.lock"
    flock "$lock"
    if [[ ! -s $archive ]]; then
        mirror=$(freshroot_mirror)
        [[ -n $mirror ]] || skip "no Debian archive in this machine's apt configuration"
        echo "Making a pristine $release root from $mirror (kept in $archive)" >&2
        new=$(mktemp -d "$work/debootstrap.XXXXXX")
        debootstrap --variant=minbase "$release" "$new" "$mirror" >"$work/debootstrap.log" 2>&1 \
            || fail "debootstrap failed: $(tail -n 20 "$work/debootstrap.log")"
        tar -C "$new" --numeric-owner -czf "$archive.part" .
        mv "$archive.part" "$archive"
        rm -rf --one-file-system "$new"
    fi
    exec {lock}>&-
    echo "$archive"
}

freshroot_new() {
    local archive
    archive=$(freshroot_archive "$1") || exit
    mkdir -p "$2"
    freshroot_dirs+=("$(cd "$2" && pwd)")
    tar -C "$2" --numeric-owner -xzf "$archive"
    # The archive keeps its build folder's mode (mktemp's 700) for the
    # root; a program that drops root (sway) could then open nothing.
    chmod 755 "$2"
}

# Inside a private mount namespace, so every mount dies with it.
freshroot_inside() {
    local root=$1 display=$2 script=$3 devpts=$4
    # The root a mount of its own, as on a real machine, so that a program
    # inside may make mount namespaces too (unshare changes the propagation
    # of /, which must be a mount point for that).
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    # Read-only, as a container has it: GNOME Shell names its own systemd
    # unit from the cgroup tree and gives up its X11 side without one.
    mount -t sysfs -o ro sysfs "$root/sys"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    # Terminals for the tools that want one (dpkg-buildpackage, reprotest)
    # only where asked: the newcomer's runs have always done without.
    [[ -z $devpts ]] || mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    if [[ -n $display ]]; then
        mkdir -p "$root/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    fi
    cp /etc/resolv.conf /etc/hosts "$root/etc/"
    # No services start inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 ${display:+DISPLAY=$display} \
        DEBIAN_FRONTEND=noninteractive PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "$script"
}

in_root() {
    ${freshroot_limit:+timeout "$freshroot_limit"} unshare --mount --propagation private \
        bash -c "$(declare -f freshroot_inside); freshroot_inside \"\$@\"" freshroot \
        "$1" "${DISPLAY:-}" "$2" "${freshroot_devpts:-}"
}

# Anything still mounted at or below a root. The mounts are made in a
# private mount namespace and so vanish with it, but a recursive delete
# through a mounted host folder would wipe the host's files: check first.
freshroot_mounted() {
    awk -v r="$1" '$5 == r || index($5, r "/") == 1 {found = 1} END {exit !found}' \
        /proc/self/mountinfo
}

freshroot_tidy() {
    local root proc
    for root in "${freshroot_dirs[@]}"; do
        for proc in /proc/[0-9]*; do
            [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root"* ]] && kill -9 "${proc#/proc/}" 2>/dev/null
        done
        # Killed processes let go of their mounts a moment later.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            freshroot_mounted "$root" || continue 2
            sleep 0.5
        done
        echo "leaving $work in place: something is still mounted inside $root" >&2
        work=
    done
    return 0
}
