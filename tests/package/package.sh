#!/usr/bin/env bash
# Checks the Debian package as Debian checks its own.
#   package.sh lint SOURCE_DIR BUILD_DIR          packs the build, lints it
#   package.sh install SOURCE_DIR BUILD_DIR       installs it on a fresh
#                                                 Debian 12 root, runs, purges
#   package.sh reproducible SOURCE_DIR            builds it twice, in two
#                                                 folders at two times, and
#                                                 compares the bytes
set -euo pipefail

mode=$1
source_dir=$(cd "$2" && pwd)
build_dir=${3:+$(cd "$3" && pwd)}

source "$source_dir/tests/lib/journey.sh"
journey_label="package, $mode"

# pack BUILD_DIR: builds the package from that build; prints its path.
pack() {
    rm -f "$1"/vexlor_*.deb
    cpack --config "$1/CPackConfig.cmake" -G DEB >"$1/cpack.log" 2>&1 \
        || fail "cpack failed: $(cat "$1/cpack.log")"
    ls "$1"/vexlor_*.deb
}

case $mode in
lint)
    deb=$(pack "$build_dir")
    echo "Package: $(basename "$deb"), $(stat -c %s "$deb") bytes, sha256 $(sha256sum "$deb" | cut -d' ' -f1)"
    dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /'
    # Errors and warnings fail; the rest is printed for the record.
    lintian --pedantic --info --fail-on error,warning "$deb" || fail "lintian found errors or warnings"
    echo "lintian: no error, no warning"
    ;;
install)
    deb=$(pack "$build_dir")
    exec "$source_dir/tests/freshroot/freshroot.sh" "$source_dir" deb "$deb"
    ;;
reproducible)
    journey_begin "package, $mode"
    epoch=$(git -C "$source_dir" log -1 --format=%ct)
    sums=()
    for copy in first second-copy-elsewhere; do
        source_copy "$source_dir" "$work/$copy/src"
        cmake -S "$work/$copy/src" -B "$work/$copy/build" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
            -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/$copy/configure.log" 2>&1 \
            || fail "configure failed: $(tail -n 20 "$work/$copy/configure.log")"
        cmake --build "$work/$copy/build" >"$work/$copy/build.log" 2>&1 \
            || fail "build failed: $(tail -n 20 "$work/$copy/build.log")"
        # The copies hold no .git, so the commit's time comes from here.
        SOURCE_DATE_EPOCH=$epoch pack "$work/$copy/build" >/dev/null
        sums+=("$(sha256sum "$work/$copy"/build/vexlor_*.deb | cut -d' ' -f1)")
        echo "$copy: sha256 ${sums[-1]}"
        sleep 2 # a later time for the second build
    done
    if [[ ${sums[0]} != "${sums[1]}" ]]; then
        if command -v diffoscope >/dev/null; then
            diffoscope "$work"/first/build/vexlor_*.deb "$work"/second-copy-elsewhere/build/vexlor_*.deb >&2 || true
        fi
        fail "the two builds differ"
    fi
    echo "The two packages are the same, byte for byte"
    ;;
*)
    echo "usage: $0 lint|install|reproducible SOURCE_DIR [BUILD_DIR]" >&2
    exit 2
    ;;
esac
