#!/usr/bin/env bash
# Installs, from Debian's packages, whatever building Vexlor (and with
# --tests, testing it; with --tests --desktops, on each desktop too) needs
# and this machine lacks. Safe to run again.
set -euo pipefail

tests= desktops=
for option; do
    case $option in
    --tests) tests=1 ;;
    --desktops) desktops=1 ;;
    *) echo "usage: $0 [--tests] [--desktops]" >&2 && exit 2 ;;
    esac
done

# libxcb and libXau for the X11 specifics Qt has no call for, libwayland
# and wayland-protocols for the look at a Wayland display before Qt starts;
# dpkg-dev computes the Debian package's dependencies.
packages=(cmake ninja-build g++ qt6-base-dev libxcb1-dev libxau-dev libwayland-dev wayland-protocols
          qt6-qpa-plugins fonts-liberation dpkg-dev)
lean=()
if [[ -n $tests ]]; then
    # A real X server, a window manager and input and clipboard tools for
    # the end-to-end tests; validators for the installed desktop files;
    # clang for the fuzzer; Google Benchmark for the benchmarks; debootstrap
    # for the fresh-machine tests; piuparts for the package (lintian,
    # autopkgtest and reprotest run in the fresh roots); weston and Qt's
    # Wayland plugin for the Wayland journey; a session bus, AT-SPI and its
    # Python binding to read the windows as a screen reader does; qt6ct, where
    # users set Qt's text size; the input methods people who write Korean
    # and Chinese type through, fcitx5 (with its Qt 6 frontend) and IBus;
    # the Orca
    # screen reader itself, speaking through speech-dispatcher and espeak-ng.
    packages+=(xvfb xauth openbox xdotool xclip x11-utils x11-xkb-utils imagemagick perl
               desktop-file-utils appstream file man-db clang libclang-rt-dev libbenchmark-dev
               debootstrap git piuparts qt6-wayland weston dbus at-spi2-core
               python3-pyatspi procps qt6ct fcitx5 fcitx5-frontend-qt6 fcitx5-hangul
               ibus ibus-libpinyin)
    # Without recommends: Orca's would bring a braille daemon and a sound server.
    lean=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)
fi
if [[ -n $desktops ]]; then
    # The desktops people run, for the journeys on each: GNOME Shell, KWin
    # (X11 and Wayland, with Plasma's Breeze title bars, widget style and
    # colour schemes), Xfce's window manager, panel and settings daemon,
    # sway with a virtual keyboard and grim for its pictures of the screen;
    # Xwayland for the Wayland ones; the desktop portal, through which
    # GNOME's appearance settings reach programs; numpy, to find what the
    # shell's magnifier shows in its pictures of the screen. Without
    # recommends: those are whole desktop sessions.
    lean+=(python3-numpy gnome-shell kwin-x11 kwin-wayland kwin-style-breeze kde-style-breeze xwayland xfwm4 xfce4-panel
           xfce4-settings sway wtype grim xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-gtk)
fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}
missing=() missing_lean=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
for package in "${lean[@]}"; do installed "$package" || missing_lean+=("$package"); done
((${#missing[@]} + ${#missing_lean[@]})) || exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]} ${missing_lean[*]}"
# A mirror that drops a download now and then is retried, not fatal.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3)
"${apt[@]}" update -q
install=("${apt[@]}" install -y -q)
((${#missing[@]} == 0)) || "${install[@]}" "${missing[@]}"
((${#missing_lean[@]} == 0)) || "${install[@]}" --no-install-recommends "${missing_lean[@]}"
