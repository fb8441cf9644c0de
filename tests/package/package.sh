#!/usr/bin/env bash
# The Debian source package, judged the way Debian judges its own, on one
# release (bookworm or trixie):
#   package.sh SOURCE_DIR RELEASE
#  1. build     dpkg-buildpackage, source and binary, in a fresh root that
#               has build-essential and the Build-Depends and nothing else,
#               as a user of its own (the package needs no root to build)
#  2. lintian   that release's, on the source and binary packages: no error,
#               no warning
#  3. reprotest two more builds from the source package in that root,
#               varied in every way reprotest knows (time, build path, file
#               order, locale, time zone, umask, user, host name, kernel,
#               CPU count and more): the same bytes
#  4. autopkgtest  the package's own tests (debian/tests) against the
#               installed package, in a second fresh root (backend "null":
#               the fresh root is the testbed)
#  5. piuparts  install and purge, and upgrade from the previous build,
#               in a third, with nothing left behind
# Needs root and debootstrap; exits 77 (skipped) without them.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
release=$2
source "$source_dir/tests/lib/journey.sh"
journey_label="package on $release"
freshroot_needs
need piuparts dpkg-source dpkg-scanpackages

journey_begin "package on $release" /var/tmp
journey_tidy=freshroot_tidy
freshroot_limit=1200
freshroot_devpts=1
out=$work/out
mkdir -p "$out"
started=$SECONDS
step() { echo "--- $* ($((SECONDS - started)) s)"; }

# A log's last lines, for a step that failed.
failed() { fail "$1: $(tail -n "${3:-40}" "$2")"; }

step "1. build in a fresh $release root"
build=$work/build
freshroot_new "$release" "$build"
source_copy "$source_dir" "$build/home/builder/vexlor"
in_root "$build" '
    set -e
    apt-get update -q
    apt-get install -y -q --no-install-recommends build-essential
    apt-get build-dep -y -q --no-install-recommends /home/builder/vexlor
    useradd --home-dir /home/builder builder
    chown -R builder: /home/builder
    cd /home/builder/vexlor
    runuser -u builder -- env DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -us -uc' \
    >"$work/build.log" 2>&1 || failed "the build failed" "$work/build.log" 80
grep -E "tests passed|tests failed" "$work/build.log" || true
cp "$build"/home/builder/vexlor[_-]* "$out"/
deb=$(ls "$out"/vexlor_*_*.deb)
dsc=$(ls "$out"/vexlor_*.dsc)
echo "Built $(cd "$out" && ls | tr '\n' ' ')"
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

step "2. lintian on the source and binary packages"
in_root "$build" '
    set -e
    apt-get install -y -q --no-install-recommends lintian >/dev/null
    lintian --version
    cd /home/builder
    runuser -u builder -- lintian --pedantic --info --fail-on error,warning vexlor_*.changes' \
    >"$work/lintian.log" 2>&1 || failed "lintian found errors or warnings" "$work/lintian.log" 60
cat "$work/lintian.log"
echo "lintian: no error, no warning"

step "3. reprotest: two builds, varied"
# From the source package just built, as a build daemon would: each build
# unpacks it in a folder of its own. The tests ran in the first build.
# reprotest calls sudo with "-h localhost", which sudo takes only on a host
# of that name, so the host is called so; disorderfs (the file-order
# variation) needs the mount table where fusermount looks for it.
in_root "$build" '
    set -e
    apt-get install -y -q --no-install-recommends reprotest disorderfs fuse3 faketime sudo locales-all >/dev/null
    dpkg-query -W reprotest disorderfs faketime
    test -c /dev/fuse || mknod -m 666 /dev/fuse c 10 229
    test -e /etc/mtab || ln -s ../proc/self/mounts /etc/mtab
    cd /home/builder
    DEB_BUILD_OPTIONS="nocheck parallel=2" unshare --uts sh -c "hostname localhost && exec reprotest \
        --min-cpus=1 --vary=user_group.available+=builder:builder,domain_host.use_sudo=1 \
        --store-dir=/home/reprotest vexlor_*.dsc -- null"' \
    >"$work/reprotest.log" 2>&1 || failed "reprotest found differences or failed" "$work/reprotest.log" 80
sed -n '/^Reproduction/,$p' "$work/reprotest.log"
# And the first build, tests and all, gave the same bytes as these.
cmp "$build/home/reprotest/control/source-root/$(basename "$deb")" "$deb" ||
    fail "the first build differs from reprotest's: $(sha256sum "$deb")"
echo "The first build is the same, byte for byte"

step "4. autopkgtest against the installed package"
testbed=$work/testbed
freshroot_new "$release" "$testbed"
mkdir -p "$testbed/root/packages"
cp "$out"/*.deb "$testbed/root/packages/"
dpkg-source -x "$dsc" "$testbed/root/vexlor" >/dev/null
in_root "$testbed" '
    set -e
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends autopkgtest >/dev/null
    dpkg-query -W autopkgtest
    autopkgtest --output-dir=/root/results /root/packages/vexlor_*.deb /root/vexlor/ -- null' \
    >"$work/autopkgtest.log" 2>&1 || failed "autopkgtest failed" "$work/autopkgtest.log" 80
sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log"

step "5. piuparts: install, purge; upgrade from the previous build"
# The previous build, as a tiny archive the upgrade starts from: this
# package, one version lower.
previous=$work/previous
dpkg-deb -R "$deb" "$work/unpacked"
version=$(dpkg-deb -f "$deb" Version)
sed -i "s/^Version: .*/Version: $version~previous/" "$work/unpacked/DEBIAN/control"
mkdir -p "$previous"
dpkg-deb --root-owner-group -b "$work/unpacked" "$previous/" >/dev/null
(cd "$previous" && dpkg-scanpackages . >Packages 2>/dev/null)
piuparts --version | head -1
# debconf on Debian 13 leaves its own scratch folder behind after any
# install, a package of ours or not; piuparts 1.1.7 (Debian 12) does not
# know it yet.
piuparts --distribution="$release" --basetgz="$(freshroot_archive "$release")" \
    --mirror="$(freshroot_mirror) main" \
    --extra-repo="deb [trusted=yes] file://$previous ./" --bindmount="$previous" \
    --tmpdir="$work" --pedantic-purge-test --no-adequate "$deb" \
    --ignore=/var/cache/debconf/tmp.ci/ \
    >"$work/piuparts.log" 2>&1 || failed "piuparts failed" "$work/piuparts.log" 60
grep -E "PASS|FAIL|Installation of .* ok|upgrade" "$work/piuparts.log" | tail -n 12

echo "PASS (package on $release) in $((SECONDS - started)) s"
