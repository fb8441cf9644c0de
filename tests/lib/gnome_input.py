#!/usr/bin/python3
"""Keys for GNOME Shell's native windows, which window has the keyboard,
and the shell's picture of the screen.

    gnome_input.py keys alt+h …   presses keys, by xdotool's names
    gnome_input.py focused        the title of the window with the keyboard
    gnome_input.py picture FILE   the screen as the shell shows it, in its
                                  own pixels
    gnome_input.py hold           a keyboard on the seat until ended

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


CODES_HEADER = '/usr/include/linux/input-event-codes.h'
DESKTOP = ('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop')


def key_codes():
    with open(CODES_HEADER) as header:
        return {m[1]: int(m[2]) for m in re.finditer(r'#define (KEY_\w+)\s+(\d+)\b', header.read())}


class Keyboard:
    """A remote-desktop session's keyboard, on the seat while it lasts."""

    def __init__(self, codes):
        self.codes = codes
        self.session, = call(*DESKTOP, 'CreateSession')
        self.call('Start')
        # The session's keyboard comes into being with its first key, which
        # it may lose: a Shift first, then a moment.
        self.key('KEY_LEFTSHIFT', True)
        self.key('KEY_LEFTSHIFT', False)
        time.sleep(0.5)

    def call(self, method, args=None):
        call(DESKTOP[0], self.session, 'org.gnome.Mutter.RemoteDesktop.Session', method, args)

    def key(self, name, pressed):
        self.call('NotifyKeyboardKeycode', GLib.Variant('(ub)', (self.codes[name], pressed)))
        time.sleep(0.05)

    def stop(self):
        self.call('Stop')


def keys(chords):
    keyboard = Keyboard(key_codes())
    for chord in chords:
        pressed = ['KEY_' + NAMES.get(name, name.upper()) for name in chord.split('+')]
        for name in pressed:
            keyboard.key(name, True)
        time.sleep(0.15)
        for name in reversed(pressed):
            keyboard.key(name, False)
    time.sleep(0.5)
    keyboard.stop()


def hold():
    """A keyboard on the seat until this ends, as a user's is there all
    along. Without one, the seat has no keyboard between two runs of keys,
    and Qt's native window loses the keyboard with each."""
    keyboard = Keyboard(key_codes())
    signal.signal(signal.SIGTERM, lambda *_: None)
    signal.pause()
    keyboard.stop()


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] == 'focused':
        focused()
    elif len(sys.argv) == 3 and sys.argv[1] == 'picture':
        picture(sys.argv[2])
    elif len(sys.argv) > 2 and sys.argv[1] == 'keys':
        keys(sys.argv[2:])
    elif sys.argv[1:] == ['hold']:
        hold()
    else:
        raise SystemExit(__doc__)
