#!/usr/bin/env python3
"""Draws the two logo images (tormik_logo.png, vorix_logo.png) beside this script.

Plain Python 3, no third-party packages: every shape is a chain of round-capped strokes,
rendered with an analytic anti-aliased edge (coverage from the distance to the stroke) and
written as an 8-bit RGBA PNG. Everything is drawn opaque on a transparent background, so the
alpha channel alone reads as a clean silhouette when a light theme tints it.

Run: python3 resources/make_logos.py
"""

import math
import os
import struct
import zlib


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.alpha = [0.0] * (width * height)

    def stroke(self, points, half_width, closed=False):
        pts = list(points)
        if closed:
            pts.append(pts[0])
        if len(pts) == 1:
            pts.append(pts[0])
        for a, b in zip(pts, pts[1:]):
            self._capsule(a, b, half_width)

    def disc(self, centre, radius):
        self._capsule(centre, centre, radius)

    def _capsule(self, a, b, r):
        ax, ay = a
        bx, by = b
        x0 = max(0, int(math.floor(min(ax, bx) - r - 1)))
        x1 = min(self.width - 1, int(math.ceil(max(ax, bx) + r + 1)))
        y0 = max(0, int(math.floor(min(ay, by) - r - 1)))
        y1 = min(self.height - 1, int(math.ceil(max(ay, by) + r + 1)))
        dx, dy = bx - ax, by - ay
        len2 = dx * dx + dy * dy
        w = self.width
        alpha = self.alpha
        for y in range(y0, y1 + 1):
            py = y + 0.5
            row = y * w
            for x in range(x0, x1 + 1):
                px = x + 0.5
                if len2 > 0.0:
                    t = ((px - ax) * dx + (py - ay) * dy) / len2
                    t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
                    qx, qy = ax + t * dx - px, ay + t * dy - py
                else:
                    qx, qy = ax - px, ay - py
                cov = 0.5 - (math.sqrt(qx * qx + qy * qy) - r)
                if cov > 0.0:
                    if cov > 1.0:
                        cov = 1.0
                    if cov > alpha[row + x]:
                        alpha[row + x] = cov

    def write_png(self, path, colour_at):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                r, g, b = colour_at(x, y)
                a = int(round(self.alpha[y * self.width + x] * 255.0))
                raw += bytes((r, g, b, a))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def arc(cx, cy, rx, ry, a0, a1, steps=48, tilt=0.0):
    """Points of an elliptical arc; angles in degrees, 0 = right, growing clockwise on screen."""
    ct, st = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))
    out = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * ct - y * st, cy + x * st + y * ct))
    return out


# Geometric capitals on a unit cap height (y from 0 at the top to 1 at the baseline):
# each letter is (width, list of centre-line strokes).
def letter(ch):
    if ch == "T":
        w = 0.78
        return w, [[(0, 0), (w, 0)], [(w / 2, 0), (w / 2, 1)]]
    if ch == "O":
        return 1.0, [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 96)]
    if ch == "R":
        w, r = 0.66, 0.27
        b = w - r
        bowl = [(0, 1), (0, 0), (b, 0)] + arc(b, r, r, r, -90, 90, 32) + [(0, 2 * r)]
        return w, [bowl, [(b * 0.85, 2 * r), (w, 1)]]
    if ch == "M":
        w = 0.9
        return w, [[(0, 1), (0, 0), (w / 2, 0.62), (w, 0), (w, 1)]]
    if ch == "I":
        return 0.0, [[(0, 0), (0, 1)]]
    if ch == "K":
        w = 0.66
        return w, [[(0, 0), (0, 1)], [(w, 0), (0, 0.6)], [(0.24, 0.44), (w, 1)]]
    if ch == "V":
        w = 0.86
        return w, [[(0, 0), (w / 2, 1), (w, 0)]]
    if ch == "X":
        w = 0.8
        return w, [[(0, 0), (w, 1)], [(w, 0), (0, 1)]]
    raise ValueError(ch)


def word_width(text, gap):
    widths = [letter(c)[0] for c in text]
    return sum(widths) + gap * (len(text) - 1)


def draw_word(canvas, text, left, top, height, half_width, gap, special=None):
    """Draws text with its first stroke centre at x = left; returns each letter's (x, width)."""
    x = left
    boxes = []
    for ch in text:
        w, strokes = letter(ch)
        if special is not None and ch in special:
            special[ch](canvas, x, top, height, half_width)
        else:
            for s in strokes:
                canvas.stroke([(x + px * height, top + py * height) for px, py in s], half_width)
        boxes.append((x, w * height))
        x += (w + gap) * height
    return boxes


def lerp_colour(c0, c1, t):
    t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def make_tormik(path):
    W, H = 500, 200
    cv = Canvas(W, H)

    # Emblem: a ring holding five rounded level bars.
    cx, cy = 96.0, 100.0
    cv.stroke(arc(cx, cy, 74, 74, 0, 360, 120), 6.5)
    for k, half in zip(range(-2, 3), (17, 33, 48, 33, 17)):
        x = cx + k * 22.0
        cv.stroke([(x, cy - half), (x, cy + half)], 6.0)

    # Wordmark, fitted between the emblem and the right edge, centred on the emblem's middle.
    text, gap = "TORMIK", 0.34
    hw = 5.5
    left, right = 206.0 + hw, W - 14.0 - hw
    height = min(62.0, (right - left) / word_width(text, gap))
    top = cy - height / 2
    draw_word(cv, text, left, top, height, hw, gap)

    champagne_light, champagne = (255, 246, 230), (226, 196, 143)
    cv.write_png(path, lambda x, y: lerp_colour(champagne_light, champagne, (x + 0.6 * y) / (W + 0.6 * H)))


def make_vorix(path):
    W, H = 900, 348
    cv = Canvas(W, H)
    text, gap = "VORIX", 0.3
    hw = 15.0
    height = 168.0
    width = word_width(text, gap) * height
    left = (W - width) / 2
    top = 62.0

    def planet_o(canvas, x, top_, h, half):
        # The O as a planet: a ring around a solid core.
        ocx, ocy, r = x + 0.5 * h, top_ + 0.5 * h, 0.5 * h
        canvas.stroke(arc(ocx, ocy, r, r, 0, 360, 120), half)
        canvas.disc((ocx, ocy), 0.15 * h)

    draw_word(cv, text, left, top, height, hw, gap, special={"O": planet_o})

    # Underline with a centred gap and a dot in it.
    y = top + height + 56.0
    mid = W / 2
    cv.stroke([(left, y), (mid - 34.0, y)], 4.5)
    cv.stroke([(mid + 34.0, y), (left + width, y)], 4.5)
    cv.disc((mid, y), 9.0)

    cyan, violet = (36, 201, 255), (180, 107, 255)
    cv.write_png(path, lambda x, y: lerp_colour(cyan, violet, (x - left) / width))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    make_tormik(os.path.join(here, "tormik_logo.png"))
    make_vorix(os.path.join(here, "vorix_logo.png"))
