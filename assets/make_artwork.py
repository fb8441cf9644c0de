#!/usr/bin/env python3
"""Draws Vexlor's pixel art and writes it as palette PNGs.

vexlor.png         application icon, 32 x 32, 256-colour palette
icons/vexlor-N.png the icon at N x N for desktop icon themes, each pixel
                   repeated N/32 times so it stays sharp
splash-logo.png    splash logo, 32 x 32, 16-colour palette

Both show the product name as "VEX" over "LOR" in a 5 x 7 pixel font, drawn
bold. Edit the glyphs or colours here and run the script again; it needs
nothing but Python 3.
"""

import pathlib
import struct
import zlib

GLYPHS = {
    "V": ["1...1", "1...1", "1...1", "1...1", "1...1", ".1.1.", "..1.."],
    "E": ["11111", "1....", "1....", "1111.", "1....", "1....", "11111"],
    "X": ["1...1", "1...1", ".1.1.", "..1..", ".1.1.", "1...1", "1...1"],
    "L": ["1....", "1....", "1....", "1....", "1....", "1....", "11111"],
    "O": [".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."],
    "R": ["1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"],
}
SIZE = 32


def text_pixels(word, x0, y0):
    """Pixels of a word in the bold 5 x 7 font: each glyph is 6 wide, 1 apart."""
    for n, letter in enumerate(word):
        for dy, row in enumerate(GLYPHS[letter]):
            for dx, bit in enumerate(row):
                if bit == "1":
                    x, y = x0 + n * 7 + dx, y0 + dy
                    yield x, y
                    yield x + 1, y


def lettering():
    # 3 letters x 6 px + 2 gaps = 20 px wide, centred in 32.
    return set(text_pixels("VEX", 6, 7)) | set(text_pixels("LOR", 6, 18))


def write_png(path, pixels, palette, bit_depth, transparent=None):
    size = len(pixels)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    per_byte = 8 // bit_depth
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for i in range(0, size, per_byte):
            byte = 0
            for value in row[i:i + per_byte]:
                byte = (byte << bit_depth) | value
            raw.append(byte)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, bit_depth, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(colour) for colour in palette))
    if transparent is not None:
        png += chunk(b"tRNS", bytes(0 if i == transparent else 255 for i in range(len(palette))))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    pathlib.Path(path).write_bytes(png)


def icon():
    # Index 0 is transparent, 1 the outline, 2 white, 3 the shadow, 4 gold,
    # and the rest a deep-blue-to-teal ramp for the rounded tile.
    top, bottom = (24, 48, 140), (20, 150, 160)
    ramp = [tuple(round(a + (b - a) * t / 27) for a, b in zip(top, bottom)) for t in range(28)]
    palette = [(0, 0, 0), (10, 20, 60), (255, 255, 255), (8, 16, 48), (255, 200, 40)] + ramp
    palette += [(0, 0, 0)] * (256 - len(palette))

    corners = {(0, 0), (1, 0), (0, 1), (30, 0), (31, 0), (31, 1),
               (0, 30), (0, 31), (1, 31), (31, 30), (30, 31), (31, 31)}
    pixels = [[0] * SIZE for _ in range(SIZE)]
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            pixels[y][x] = 5 + min(27, (y - 2))
    for y in range(SIZE):
        for x in range(SIZE):
            inside = (x, y) not in corners
            edge = x in (0, SIZE - 1) or y in (0, SIZE - 1) or (x, y) in {
                (1, 1), (30, 1), (1, 30), (30, 30)}
            if inside and edge:
                pixels[y][x] = 1
            elif inside and pixels[y][x] == 0:
                pixels[y][x] = 5 + min(27, max(0, y - 2))
    letters = lettering()
    for x, y in letters:
        if (x + 1, y + 1) not in letters:
            pixels[y + 1][x + 1] = 3
    for x, y in letters:
        pixels[y][x] = 2
    # The dots that make E look like the look-alike it becomes.
    for x in (13, 14, 17, 18):
        pixels[5][x] = 4
    write_png("vexlor.png", pixels, palette, 8, transparent=0)
    pathlib.Path("icons").mkdir(exist_ok=True)
    for factor in (2, 4, 8):
        scaled = [[value for value in row for _ in range(factor)] for row in pixels for _ in range(factor)]
        write_png(f"icons/vexlor-{SIZE * factor}.png", scaled, palette, 8, transparent=0)


def splash_logo():
    # The classic 16-colour palette: a grey ground with a raised bevel.
    palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
               (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    grey, dark, white, navy, blue, black = 7, 8, 15, 4, 12, 0
    pixels = [[grey] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        pixels[0][i] = pixels[i][0] = white
        pixels[SIZE - 1][i] = pixels[i][SIZE - 1] = black
        if 0 < i < SIZE - 1:
            pixels[1][i] = pixels[i][1] = white
            pixels[SIZE - 2][i] = pixels[i][SIZE - 2] = dark
    letters = lettering()
    for x, y in letters:
        if (x + 1, y + 1) not in letters:
            pixels[y + 1][x + 1] = dark
    for x, y in letters:
        pixels[y][x] = navy if y < 16 else blue
    write_png("splash-logo.png", pixels, palette, 4)


if __name__ == "__main__":
    import os
    os.chdir(pathlib.Path(__file__).resolve().parent)
    icon()
    splash_logo()
