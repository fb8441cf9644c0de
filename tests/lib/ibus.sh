# Sourced by a journey after journey.sh: IBus with Chinese pinyin
# (libpinyin, which converts through a list of candidates), on the
# journey's X server and session bus, in a home of its own, without its
# panel. Qt programs reach it through Qt's own IBus support
# (QT_IM_MODULE=ibus).
#   ibus_start            after session_bus_start
#   ibus_to ENGINE        libpinyin, or xkb:us::eng, for the focused program

ibus_start() {
    need ibus-daemon ibus
    export HOME=$work/ibus-home XDG_CONFIG_HOME=$work/ibus-home/.config
    export XDG_CACHE_HOME=$work/ibus-home/.cache
    mkdir -p "$XDG_CONFIG_HOME"
    # Debian's own Python for the engines written in it, not a developer's.
    PATH=/usr/bin:$PATH background ibus ibus-daemon --panel=disable --emoji-extension=disable --xim
    # The address file, which programs find it by, written once it listens.
    ibus_listens() { ibus address | grep -q '^unix:'; }
    until_ok 20 ibus_listens || { echo "ibus-daemon did not start: $(tail -n 5 "$work/ibus.log")" >&2; return 1; }
}

# Asked again until it holds: the program's input context may still be on
# its way. (ibus engine fails where it has nothing focused to tell, and
# sets the engine all the same.)
ibus_to() {
    ibus_on() { ibus engine "$1"; [[ $(ibus engine) == "$1" ]]; }
    until_ok 10 ibus_on "$1" || fail "IBus did not switch to $1"
}
