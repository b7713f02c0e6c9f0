#!/usr/bin/env python3
"""Draws the icons of the shipped smiley pack (resources/Kivo.psm): simple faces, each an .ico
file holding a 16 px and a 32 px picture (32-bit colour with alpha), plus smileydata.ini.

Run from the repository root: python3 scripts/make_smileys.py
The pictures are drawn here from circles and lines (4x4 supersampling), nothing is copied.
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Kivo.psm")

YELLOW = (255, 206, 40)
EDGE = (150, 100, 0)
DARK = (70, 40, 10)
RED = (220, 60, 70)
WHITE = (255, 255, 255)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def arc_dist(px, py, cx, cy, r, a0, a1):
    """Distance to the arc of radius r around (cx, cy) from angle a0 to a1 (radians, y down)."""
    ang = math.atan2(py - cy, px - cx)
    if a0 <= ang <= a1:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


# Each face: a function of (x, y) in a unit square (0..1) giving an RGBA colour or None.
def face(features):
    def shade(x, y):
        d = math.hypot(x - 0.5, y - 0.5)
        if d > 0.47:
            return None
        colour = EDGE if d > 0.42 else YELLOW
        for test, c in features:
            if test(x, y):
                colour = c
        return colour

    return shade


def dot(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def line(ax, ay, bx, by, w):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= w


def arc(cx, cy, r, a0, a1, w):
    return lambda x, y: arc_dist(x, y, cx, cy, r, a0, a1) <= w


EYES = [(dot(0.35, 0.38, 0.065), DARK), (dot(0.65, 0.38, 0.065), DARK)]
SMILE = (arc(0.5, 0.5, 0.24, math.radians(25), math.radians(155), 0.04), DARK)

FACES = [
    ("smile", ":)", face(EYES + [SMILE])),
    ("grin", ":D", face(EYES + [
        (lambda x, y: y >= 0.56 and math.hypot(x - 0.5, y - 0.56) <= 0.25, DARK),
        (lambda x, y: 0.57 <= y <= 0.64 and math.hypot(x - 0.5, y - 0.56) <= 0.21, WHITE)])),
    ("wink", ";)", face([(line(0.27, 0.38, 0.43, 0.38, 0.035), DARK),
                         (dot(0.65, 0.38, 0.065), DARK), SMILE])),
    ("sad", ":(", face(EYES + [(arc(0.5, 0.92, 0.26, math.radians(-145), math.radians(-35), 0.04), DARK)])),
    ("tongue", ":P", face(EYES + [(line(0.3, 0.64, 0.7, 0.64, 0.035), DARK),
                                  (lambda x, y: y > 0.66 and math.hypot(x - 0.56, y - 0.7) <= 0.11, RED)])),
    ("surprised", ":O", face(EYES + [(dot(0.5, 0.68, 0.11), DARK), (dot(0.5, 0.68, 0.06), RED)])),
    ("cool", "8)", face([(lambda x, y: 0.3 <= y <= 0.46 and (0.18 <= x <= 0.47 or 0.53 <= x <= 0.82), DARK),
                         (line(0.18, 0.33, 0.82, 0.33, 0.03), DARK), SMILE])),
    ("neutral", ":|", face(EYES + [(line(0.32, 0.66, 0.68, 0.66, 0.04), DARK)])),
]


def render(shade, size, samples=4):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    c = shade((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            row.append((round(r / a) if a else 0, round(g / a) if a else 0, round(b / a) if a else 0,
                        round(255 * a / n)))
        pixels.append(row)
    return pixels


def dib(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # all opaque in the mask: the alpha channel decides
    return header + body + mask


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for pixels in images:
        size = len(pixels)
        blob = dib(pixels)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + data


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, _, shade in FACES:
        with open(os.path.join(OUT, name + ".ico"), "wb") as f:
            f.write(ico([render(shade, 16), render(shade, 32)]))
    with open(os.path.join(OUT, "smileydata.ini"), "w", newline="\r\n") as f:
        f.write("[loader]\niconsize=16\nfiles=" + ",".join(n for n, _, _ in FACES) + "\n")
        f.write("[detection]\nsmiles=" + ",".join(c for _, c, _ in FACES) + "\n")
        f.write("[author]\nname=Kivo developers\npackname=Kivo faces\ndate=2027-01-04\n")


if __name__ == "__main__":
    main()
