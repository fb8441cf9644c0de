#!/usr/bin/env python3
"""Keys for KWin's native windows, as a keyboard gives them.

    kwin_input.py alt+h Tab …   presses keys, by xdotool's names

KWin 5.27 offers no virtual keyboard; its fake-input protocol goes through
its own input pipeline like a real device, so the focused window gets the
keys with their serials (KWIN_WAYLAND_NO_PERMISSION_CHECKS must have been
set for KWin to offer it). One interface needs no binding library: this
speaks the wire itself. Key codes come from the kernel's own header.
"""
import os
import re
import socket
import struct
import sys
import time

NAMES = {'alt': 'LEFTALT', 'ctrl': 'LEFTCTRL', 'shift': 'LEFTSHIFT', 'Escape': 'ESC',
         'Return': 'ENTER', 'Tab': 'TAB', 'space': 'SPACE'}


def key_codes():
    with open('/usr/include/linux/input-event-codes.h') as header:
        return {m[1]: int(m[2], 0) for m in re.finditer(r'#define (\w+)\s+(0x[0-9a-fA-F]+|\d+)\b', header.read())}


def code(codes, name):
    return codes['KEY_' + NAMES.get(name, name.upper())]


class Wire:
    def __init__(self):
        runtime = os.environ['XDG_RUNTIME_DIR']
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(os.path.join(runtime, os.environ.get('WAYLAND_DISPLAY', 'wayland-0')))
        self.next_id = 2
        self.buffer = b''

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, body=b''):
        self.sock.sendall(struct.pack('<II', obj, (8 + len(body)) << 16 | opcode) + body)

    @staticmethod
    def string(text):
        data = text.encode() + b'\0'
        return struct.pack('<I', len(data)) + data + b'\0' * (-len(data) % 4)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, head = struct.unpack_from('<II', self.buffer)
                size = head >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, head & 0xffff, body
            data = self.sock.recv(65536)
            if not data:
                raise SystemExit('KWin closed the connection')
            self.buffer += data

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(1, 0, struct.pack('<I', callback))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == callback:
                return
            if obj == 1 and opcode == 0:
                raise SystemExit('KWin refused a request: ' + body[12:].split(b'\0')[0].decode())
            on_event(obj, opcode, body)


def fake_input(wire):
    registry = wire.new_id()
    wire.send(1, 1, struct.pack('<I', registry))  # wl_display.get_registry
    found = []

    def on_global(obj, opcode, body):
        if obj == registry and opcode == 0:
            name, length = struct.unpack_from('<II', body)
            interface = body[8:8 + length - 1].decode()
            version, = struct.unpack_from('<I', body, 8 + length + (-length % 4))
            if interface == 'org_kde_kwin_fake_input':
                found.append((name, version))
    wire.roundtrip(on_global)
    if not found or found[0][1] < 4:
        raise SystemExit('KWin offers no fake input with keys (KWIN_WAYLAND_NO_PERMISSION_CHECKS unset?)')
    name, _ = found[0]
    device = wire.new_id()
    wire.send(registry, 0, struct.pack('<I', name) + wire.string('org_kde_kwin_fake_input')
              + struct.pack('<II', 4, device))
    wire.send(device, 0, wire.string('Vexlor tests') + wire.string('the journeys press keys'))  # authenticate
    return device


def main(chords):
    wire = Wire()
    device = fake_input(wire)
    codes = key_codes()
    for chord in chords:
        keys = [code(codes, name) for name in chord.split('+')]
        for key in keys:
            wire.send(device, 10, struct.pack('<II', key, 1))  # keyboard_key, pressed
        for key in reversed(keys):
            wire.send(device, 10, struct.pack('<II', key, 0))
        wire.roundtrip()
        time.sleep(0.04)
    # A key's serial stands only while its device does: Qt asks for an
    # activation token with it a moment after the key.
    time.sleep(0.5)


if __name__ == '__main__':
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    main(sys.argv[1:])
