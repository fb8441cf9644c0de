#!/usr/bin/env bash
# Installs, from Debian's packages, whatever building Vexlor (and with
# --tests, testing it) needs and this machine lacks. Safe to run again.
set -euo pipefail

# dpkg-dev computes the Debian package's dependencies (see the README).
packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins fonts-liberation dpkg-dev)
if [[ "${1:-}" == --tests ]]; then
    # A real X server, a window manager and input and clipboard tools for
    # the end-to-end tests; validators for the installed desktop files;
    # clang for the fuzzer; Google Benchmark for the benchmarks; debootstrap
    # for the fresh-machine tests; lintian for the package; weston and Qt's
    # Wayland plugin for the Wayland journey; a session bus, AT-SPI and its
    # Python binding to read the windows as a screen reader does.
    packages+=(xvfb xauth openbox xdotool xclip x11-utils imagemagick perl
               desktop-file-utils appstream clang libclang-rt-dev libbenchmark-dev
               debootstrap git lintian qt6-wayland weston dbus at-spi2-core
               python3-pyatspi)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' \
        || missing+=("$package")
done
((${#missing[@]})) || exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
