#!/usr/bin/python3
"""Which part of a window a magnified picture of the screen shows.

    find_in_picture.py SCREEN WINDOW FACTOR   prints "X Y AGREED": the
                        point of WINDOW (a picture of the window as its
                        server draws it) at SCREEN's top-left corner, where
                        SCREEN shows it magnified FACTOR (a whole number)
                        times; AGREED is how many of WINDOW's parts found
                        there agree on it. Prints "- - 0" where none is
                        found.

The most varied parts (64 x 24 pixels each) of each of WINDOW's 4 x 4
regions are each looked for in SCREEN, brought down to WINDOW's scale, by
normalised correlation through Fourier transforms; the place most of
those found agree on wins.
Parts outside the view, or not told apart, find nothing or disagree.
Pictures are read through ImageMagick, as grey.
"""
import collections
import subprocess
import sys

import numpy as np

PART = (24, 64)  # height, width
REGIONS = 4  # a side
PER_REGION = 2
LIKENESS = 0.8


def grey(path):
    width, height = map(int, subprocess.run(["identify", "-format", "%w %h", path + "[0]"],
                                            check=True, capture_output=True, text=True).stdout.split())
    raw = subprocess.run(["convert", path + "[0]", "-colorspace", "gray", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(height, width).astype(np.float64)


def window_sums(a, h, w):
    c = np.pad(a.cumsum(0).cumsum(1), ((1, 0), (1, 0)))
    return c[h:, w:] - c[:-h, w:] - c[h:, :-w] + c[:-h, :-w]


def fast_length(n):
    """The least length from n whose only factors are 2, 3 and 5: the
    transforms are quickest there."""
    while True:
        m = n
        for f in (2, 3, 5):
            while m % f == 0:
                m //= f
        if m == 1:
            return n
        n += 1


def find(screen, screen_fft, spread, part):
    """(x, y, likeness) of part's best match in screen, whose spread over
    each place of a part's size is given."""
    ph, pw = part.shape
    h, w = screen.shape
    t = part - part.mean()
    shape = screen_fft[1]
    corr = np.fft.irfft2(screen_fft[0] * np.conj(np.fft.rfft2(t, shape)), shape)[:h - ph + 1, :w - pw + 1]
    score = corr / np.sqrt(np.maximum(spread, 1e-9) * max((t ** 2).sum(), 1e-9))
    y, x = np.unravel_index(np.argmax(score), score.shape)
    return x, y, score[y, x]


def main(screen_path, window_path, factor):
    f = int(factor)
    screen, window = grey(screen_path), grey(window_path)
    h, w = screen.shape[0] // f, screen.shape[1] // f
    screen = screen[:h * f, :w * f].reshape(h, f, w, f).mean(axis=(1, 3))
    ph, pw = PART
    if window.shape[0] < ph or window.shape[1] < pw:
        print("- - 0")
        return
    # The most varied parts of each region of WINDOW, on a grid, so that
    # whatever part of it the view shows holds some.
    spread = window_sums(window ** 2, ph, pw) - window_sums(window, ph, pw) ** 2 / (ph * pw)
    regions = collections.defaultdict(list)
    for y in range(0, spread.shape[0], ph // 2):
        for x in range(0, spread.shape[1], pw // 2):
            if spread[y, x] > 0:
                regions[(REGIONS * y // spread.shape[0], REGIONS * x // spread.shape[1])].append((spread[y, x], x, y))
    parts = [part for region in regions.values() for part in sorted(region, reverse=True)[:PER_REGION]]
    shape = (fast_length(h + ph), fast_length(w + pw))
    screen_fft = (np.fft.rfft2(screen, shape), shape)
    # Every part is of one size: the screen's spread is the same for each.
    screen_spread = window_sums(screen ** 2, ph, pw) - window_sums(screen, ph, pw) ** 2 / (ph * pw)
    votes = collections.Counter()
    for _, x, y in parts:
        fx, fy, likeness = find(screen, screen_fft, screen_spread, window[y:y + ph, x:x + pw])
        if likeness >= LIKENESS:
            votes[(x - fx, y - fy)] += 1
    if not votes:
        print("- - 0")
        return
    (x, y), agreed = votes.most_common(1)[0]
    print("%d %d %d" % (x, y, agreed))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
