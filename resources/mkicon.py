#!/usr/bin/env python3
"""Draws the program's icon, a spool of red thread with a needle, and writes
it as a Windows icon (.ico) with six 32-bit images with alpha: 256 x 256
stored as PNG, and 128, 64, 48, 32 and 16 as bitmaps; plus one PNG of it for
the Linux window icon. With --theme it writes the same six sizes as PNGs in
an icon theme's layout instead, DIR/NxN/apps/NAME.png; with --web the icons
a web app's manifest and page name, into DIR (WEB_ICONS), which the web
build then makes palette images (palette.py).

usage: mkicon.py OUTPUT.ico OUTPUT.png [PNG_SIZE]
       mkicon.py --theme DIR NAME
       mkicon.py --web DIR

The artwork is a few shapes given by their signed distance, so every size
is drawn from the same description with smooth edges, and no image file is
needed as source.
"""
import math
import os
import struct
import sys
import zlib

ICON_SIZES = (256, 128, 64, 48, 32, 16)
PNG_IN_ICON = 256

# The web app's icons: file, side, and the share of the side the artwork
# takes on an opaque square of WEB_BACKGROUND (None: the artwork alone, on
# transparency). A maskable icon may be cut to any shape that holds the
# circle of 80% of its side around its centre, and the artwork's corners
# reach out to about 0.6 of the side from it; a home screen on iOS puts
# black under transparency, so its icon is opaque too.
WEB_ICONS = (
    ("icon-192.png", 192, None),
    ("icon-512.png", 512, None),
    ("icon-maskable-512.png", 512, 0.64),
    ("apple-touch-icon.png", 180, 0.8),
)
WEB_BACKGROUND = "#ffffff"


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def capsule(px, py, ax, ay, bx, by, ra, rb):
    """Distance to a segment from a to b whose radius goes from ra to rb;
    also returns where along it the nearest point lies (0 at a, 1 at b)."""
    pax, pay = px - ax, py - ay
    bax, bay = bx - ax, by - ay
    h = clamp((pax * bax + pay * bay) / (bax * bax + bay * bay))
    return math.hypot(pax - bax * h, pay - bay * h) - (ra + (rb - ra) * h), h


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


THREAD = hex_colour("#d3323d")
THREAD_DARK = hex_colour("#7d1420")
WOOD = hex_colour("#e0aa62")
WOOD_DARK = hex_colour("#8a5522")
STEEL = hex_colour("#e4e9ee")
STEEL_DARK = hex_colour("#4f5a66")

# The spool, in units of the image's side (y grows downwards).
BODY = (0.5, 0.5, 0.23, 0.30)
FLANGES = ((0.5, 0.155, 0.33, 0.065), (0.5, 0.845, 0.33, 0.065))
NEEDLE = (0.13, 0.93, 0.90, 0.10)  # point, then the end with the eye
EYE = (0.80, 0.94)  # where the eye lies along the needle


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def put(self, i, colour, coverage):
        if coverage <= 0.0:
            return
        p = self.px[i]
        keep = 1.0 - coverage
        for k in range(3):
            p[k] = colour[k] * coverage + p[k] * keep
        p[3] = coverage + p[3] * keep

    def rgba(self):
        out = bytearray()
        for r, g, b, a in self.px:
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            out += bytes(int(round(clamp(c) * 255)) for c in (r, g, b, a))
        return bytes(out)


def draw(size):
    canvas = Canvas(size)
    px = 1.0 / size  # one pixel in image units
    line = max(px, 0.018)  # outline width; at least a pixel
    windings = max(3, min(14, round(size * 0.6 / 4.5)))
    with_needle = size >= 32

    def cover(d):
        return clamp(0.5 - d / px)

    bx, by, bw, bh = BODY
    nax, nay, nbx, nby = NEEDLE
    for y in range(size):
        v = (y + 0.5) * px
        for x in range(size):
            u = (x + 0.5) * px
            i = y * size + x

            # The wound thread: a shaded cylinder with its windings.
            d = rounded_box(u, v, bx, by, bw, bh, 0.02)
            if d < px:
                t = clamp((u - (bx - bw)) / (2 * bw))
                shade = 0.45 + 0.75 * math.sin(math.pi * t) ** 0.8
                shade += 0.35 * math.exp(-((t - 0.33) / 0.12) ** 2)
                wave = 0.5 + 0.5 * math.cos(2 * math.pi * windings * ((v - (by - bh)) / (2 * bh) + 0.06 * (t - 0.5)))
                fill = mix(THREAD_DARK, THREAD, clamp(shade * (0.7 + 0.3 * wave)))
                if shade > 1.0:
                    fill = mix(fill, (1.0, 0.85, 0.85), clamp(shade - 1.0))
                canvas.put(i, THREAD_DARK, cover(d))
                canvas.put(i, fill, cover(d + line))

            # The flanges, wood with a darker rim.
            for fx, fy, fw, fh in FLANGES:
                d = rounded_box(u, v, fx, fy, fw, fh, 0.045)
                if d < px:
                    s = clamp(0.5 + (fy - v) / (2 * fh))
                    fill = mix(WOOD_DARK, WOOD, 0.55 + 0.45 * s)
                    canvas.put(i, WOOD_DARK, cover(d))
                    canvas.put(i, fill, cover(d + line))

            if not with_needle:
                continue
            # The needle across the spool, with its eye near the blunt end.
            d, h = capsule(u, v, nax, nay, nbx, nby, 0.004, 0.032)
            if d < px:
                ex0, ey0 = nax + (nbx - nax) * EYE[0], nay + (nby - nay) * EYE[0]
                ex1, ey1 = nax + (nbx - nax) * EYE[1], nay + (nby - nay) * EYE[1]
                eye, _ = capsule(u, v, ex0, ey0, ex1, ey1, 0.011, 0.011)
                d = max(d, -eye)
                fill = mix(STEEL_DARK, STEEL, 0.55 + 0.45 * math.cos(3.0 * (h - 0.6)))
                canvas.put(i, STEEL_DARK, cover(d))
                canvas.put(i, fill, cover(d + line * 0.8))

            # The thread from the spool through the eye, and its loose end.
            for ax, ay, cx, cy in ((0.70, 0.34, 0.855, 0.16), (0.855, 0.16, 0.93, 0.30), (0.93, 0.30, 0.90, 0.44)):
                d, _ = capsule(u, v, ax, ay, cx, cy, 0.014, 0.014)
                if d < px:
                    canvas.put(i, THREAD_DARK, cover(d))
                    canvas.put(i, THREAD, cover(d + line * 0.6))
    return canvas.rgba()


def png(size, rgba):
    """An 8-bit RGBA PNG, its rows unfiltered."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = size * 4
    raw = b"".join(b"\0" + rgba[y * stride:(y + 1) * stride] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(size, rgba):
    """A 32-bit icon bitmap: the header (twice the height: colour and mask),
    the BGRA rows bottom-up, then the 1-bit mask, set where fully clear."""
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: (size, data) pairs; data is a PNG or a DIB."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def theme(folder, name):
    for size in ICON_SIZES:
        apps = os.path.join(folder, "%dx%d" % (size, size), "apps")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, name + ".png"), "wb") as f:
            f.write(png(size, draw(size)))


def on_square(size, share, background):
    """The artwork, drawn at share of size, in the middle of an opaque
    square of the background colour."""
    art = round(size * share)
    drawn = draw(art)
    back = bytes(int(round(c * 255)) for c in hex_colour(background))
    out = bytearray(back + b"\xff") * (size * size)
    at = (size - art) // 2
    for y in range(art):
        for x in range(art):
            r, g, b, a = drawn[(y * art + x) * 4:(y * art + x) * 4 + 4]
            k = ((y + at) * size + x + at) * 4
            out[k:k + 3] = bytes(round((c * a + d * (255 - a)) / 255) for c, d in zip((r, g, b), back))
    return bytes(out)


def web(folder):
    os.makedirs(folder, exist_ok=True)
    for name, size, share in WEB_ICONS:
        rgba = draw(size) if share is None else on_square(size, share, WEB_BACKGROUND)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(size, rgba))


def main(argv):
    if len(argv) == 4 and argv[1] == "--theme":
        theme(argv[2], argv[3])
        return 0
    if len(argv) == 3 and argv[1] == "--web":
        web(argv[2])
        return 0
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    png_size = int(argv[3]) if len(argv) == 4 else 64
    drawn = {size: draw(size) for size in set(ICON_SIZES) | {png_size}}
    images = [(s, png(s, drawn[s]) if s == PNG_IN_ICON else dib(s, drawn[s])) for s in ICON_SIZES]
    with open(argv[1], "wb") as f:
        f.write(ico(images))
    with open(argv[2], "wb") as f:
        f.write(png(png_size, drawn[png_size]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
