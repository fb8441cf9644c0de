#!/usr/bin/python3
"""Keys for GNOME Shell's native windows, which window has the keyboard,
and the shell's picture of the screen.

    gnome_input.py keys alt+h …   presses keys, by xdotool's names
    gnome_input.py focused        the title of the window with the keyboard
    gnome_input.py picture FILE   the screen as the shell shows it, in its
                                  own pixels

Keys go through mutter's remote-desktop session, as a remote keyboard's
would, held as a hand holds them: with a chord's keys all sent at once, the
last key up is not the key that made a serial Qt can ask mutter for an
activation token with. The shell lists its windows only to its own tools,
known by the bus names they own: this takes a portal backend's while it
asks. Key codes come from the kernel's own header.
"""
import os
import re
import signal
import sys
import time

from gi.repository import Gio, GLib

NAMES = {'alt': 'LEFTALT', 'ctrl': 'LEFTCTRL', 'shift': 'LEFTSHIFT', 'Escape': 'ESC',
         'Return': 'ENTER', 'Tab': 'TAB', 'space': 'SPACE'}
BACKENDS = ('org.freedesktop.impl.portal.desktop.gtk', 'org.freedesktop.impl.portal.desktop.gnome')
bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(dest, path, interface, method, args=None):
    return bus.call_sync(dest, path, interface, method, args, None, 0, 10000, None).unpack()


def take_backend_name():
    dbus = ('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus')
    for _ in range(40):
        for name in BACKENDS:
            reply, = call(*dbus, 'RequestName', GLib.Variant('(su)', (name, 4)))  # do not queue
            if reply in (1, 4):  # primary owner, or already
                return
        # Both run, started by the bus for a program's look at the desktop's
        # settings: the GTK one is asked to end, and the bus starts it
        # again on the next look.
        try:
            pid, = call(*dbus, 'GetConnectionUnixProcessID', GLib.Variant('(s)', (BACKENDS[0],)))
            os.kill(pid, signal.SIGTERM)
        except GLib.Error:
            pass
        time.sleep(0.05)
    raise SystemExit('no portal backend name to ask the shell with')


def focused():
    take_backend_name()
    windows, = call('org.gnome.Shell', '/org/gnome/Shell/Introspect', 'org.gnome.Shell.Introspect', 'GetWindows')
    for window in windows.values():
        if window.get('has-focus'):
            print(window.get('title', ''))


def picture(path):
    take_backend_name()
    done, _ = call('org.gnome.Shell', '/org/gnome/Shell/Screenshot', 'org.gnome.Shell.Screenshot',
                   'Screenshot', GLib.Variant('(bbs)', (False, False, path)))
    if not done:
        raise SystemExit('the shell took no picture')


def keys(chords):
    with open('/usr/include/linux/input-event-codes.h') as header:
        codes = {m[1]: int(m[2]) for m in re.finditer(r'#define (KEY_\w+)\s+(\d+)\b', header.read())}
    desktop = ('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop')
    session, = call(*desktop, 'CreateSession')

    def key(code, pressed):
        call(desktop[0], session, 'org.gnome.Mutter.RemoteDesktop.Session', 'NotifyKeyboardKeycode',
             GLib.Variant('(ub)', (code, pressed)))
        time.sleep(0.05)

    call(desktop[0], session, 'org.gnome.Mutter.RemoteDesktop.Session', 'Start')
    # The session's keyboard comes into being with its first key, which it
    # may lose: a Shift first, then a moment.
    key(codes['KEY_LEFTSHIFT'], True)
    key(codes['KEY_LEFTSHIFT'], False)
    time.sleep(0.5)
    for chord in chords:
        pressed = [codes['KEY_' + NAMES.get(name, name.upper())] for name in chord.split('+')]
        for code in pressed:
            key(code, True)
        time.sleep(0.15)
        for code in reversed(pressed):
            key(code, False)
    time.sleep(0.5)
    call(desktop[0], session, 'org.gnome.Mutter.RemoteDesktop.Session', 'Stop')


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] == 'focused':
        focused()
    elif len(sys.argv) == 3 and sys.argv[1] == 'picture':
        picture(sys.argv[2])
    elif len(sys.argv) > 2 and sys.argv[1] == 'keys':
        keys(sys.argv[2:])
    else:
        raise SystemExit(__doc__)
