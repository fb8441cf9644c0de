#!/usr/bin/env bash
# Checks the Debian package as Debian checks its own.
#   package.sh lint SOURCE_DIR BUILD_DIR          packs the build, lints it
#   package.sh install SOURCE_DIR BUILD_DIR       installs that one package
#                                                 on fresh Debian 12 and 13
#                                                 roots (13 alone where it
#                                                 was built on 13), runs
#                                                 it, purges it
#   package.sh reproducible SOURCE_DIR            clones the commit twice, in
#                                                 two folders at two times,
#                                                 builds and packs each as
#                                                 the README says, and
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
    # A package asks for the libraries of the release it was built on: one
    # built on Debian 12 installs on 12 and 13, one built on 13 on 13 alone.
    releases=(bookworm trixie)
    built_on=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ $built_on == trixie ]] && releases=(trixie) &&
        echo "Built on Debian 13: installed on Debian 13 only (build on Debian 12 to hand out)"
    for release in "${releases[@]}"; do
        "$source_dir/tests/freshroot/freshroot.sh" "$source_dir" "$release" deb "$deb"
    done
    ;;
reproducible)
    journey_begin "package, $mode"
    sums=()
    for copy in first second-copy-elsewhere/deeper; do
        # A clone stamps its files with the time it is made.
        git clone -q --no-hardlinks "$source_dir" "$work/$copy" || fail "git clone failed"
        (
            cd "$work/$copy"
            cmake --preset default -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
                >configure.log 2>&1 || fail "configure failed: $(tail -n 20 configure.log)"
            cmake --build --preset default >build.log 2>&1 \
                || fail "build failed: $(tail -n 20 build.log)"
            cpack --config build/CPackConfig.cmake -G DEB >cpack.log 2>&1 \
                || fail "cpack failed: $(tail -n 20 cpack.log)"
        )
        sums+=("$(sha256sum "$work/$copy"/build/vexlor_*.deb | cut -d' ' -f1)")
        echo "$copy: sha256 ${sums[-1]}"
        sleep 2 # a later time for the second clone
    done
    if [[ ${sums[0]} != "${sums[1]}" ]]; then
        if command -v diffoscope >/dev/null; then
            diffoscope "$work"/first/build/vexlor_*.deb "$work"/second-copy-elsewhere/deeper/build/vexlor_*.deb >&2 || true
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
