#!/usr/bin/env bash
# Builds Vexlor's Debian package from this tree and installs it with apt:
# installs what building it needs, builds the source and binary packages
# from a copy of the tree in build/deb/ (the tree itself stays as it is),
# then installs build/deb/vexlor_<version>_<arch>.deb. With --no-install it
# stops after the build.
set -euo pipefail
cd "$(dirname "$0")/.."

install=1
for option; do
    case $option in
    --no-install) install= ;;
    *) echo "usage: $0 [--no-install]" >&2 && exit 2 ;;
    esac
done

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3)
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}
tools=()
for package in build-essential dpkg-dev debhelper git; do installed "$package" || tools+=("$package"); done
if ((${#tools[@]})) || ! dpkg-checkbuilddeps >/dev/null 2>&1; then
    "${apt[@]}" update -q
    ((${#tools[@]} == 0)) || "${apt[@]}" install -y -q --no-install-recommends "${tools[@]}"
    # Exactly what debian/control asks for.
    "${apt[@]}" build-dep -y -q --no-install-recommends ./
fi

# The tracked files, edits included: what a source package is made of. A
# file that cannot be read fails the build rather than going missing.
rm -rf build/deb
mkdir -p build/deb/vexlor
git ls-files -z --cached | tar --null -T - -cf - | tar -x -C build/deb/vexlor
(cd build/deb/vexlor && dpkg-buildpackage -us -uc)

deb=build/deb/vexlor_$(dpkg-parsechangelog -S Version)_$(dpkg --print-architecture).deb
echo "Built $deb"
[[ -n $install ]] || exit 0
"${apt[@]}" install -y -q "./$deb"
echo "Installed: run vexlor, or find Vexlor in the desktop's menu."
