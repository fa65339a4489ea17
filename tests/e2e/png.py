"""Reads the PNG files the tests look into (the program's icons, the web
site's): the header and the image's rows, undone of their filters where a
caller needs that, or as 8-bit RGBA whatever their colour type. No
interlaced images: none of ours is."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def _chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def read(data):
    """The header (width, height, bit depth, colour type, compression, filter
    and interlace methods) and the rows, each as its filter type and its
    bytes as stored; None for what is no PNG file."""
    if data[:8] != SIGNATURE:
        return None
    idat, header = b"", None
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    w, h, depth, colour = header[:4]
    stride = (w * depth * _CHANNELS[colour] + 7) // 8
    raw = zlib.decompress(idat)
    rows = [(raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]) for y in range(h)]
    return header, rows


def unfiltered(rows, pixel_bytes):
    """The rows' bytes with each row's filter undone; pixel_bytes is the
    size of a pixel (4 for 8-bit RGBA)."""
    out, prev = [], None
    for kind, stored in rows:
        line = bytearray(stored)
        prev = bytes(len(line)) if prev is None else prev
        for i in range(len(line)):
            a = line[i - pixel_bytes] if i >= pixel_bytes else 0
            b, c = prev[i], prev[i - pixel_bytes] if i >= pixel_bytes else 0
            if kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            else:
                p = (0, a, b, (a + b) // 2)[kind]
            line[i] = (line[i] + p) & 255
        out.append(bytes(line))
        prev = line
    return out


def rgba(data):
    """(width, height, rows of 8-bit RGBA bytes) of a PNG of 8-bit channels,
    or of a palette of any depth; None for what is no PNG file."""
    image = read(data)
    if not image:
        return None
    header, rows = image
    w, h, depth, colour = header[:4]
    if depth != 8 and colour != 3:
        raise ValueError("a PNG of %d-bit channels, which the tests do not read" % depth)
    rows = unfiltered(rows, max(1, depth * _CHANNELS[colour] // 8))
    chunks = dict(_chunks(data))
    transparent = chunks.get(b"tRNS", b"")
    out = []
    for row in rows:
        if colour == 3:
            plte, per_byte = chunks[b"PLTE"], 8 // depth
            alpha = transparent + b"\xff" * (256 - len(transparent))
            line = bytearray()
            for x in range(w):
                i = (row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                line += plte[3 * i:3 * i + 3] + alpha[i:i + 1]
        elif colour in (0, 2):
            n = _CHANNELS[colour]
            key = transparent[1::2] if transparent else None  # the one colour that is clear, 16-bit samples
            line = bytearray()
            for x in range(w):
                px = row[n * x:n * x + n]
                line += (px * 3 if n == 1 else px) + (b"\0" if px == key else b"\xff")
        elif colour == 4:
            line = bytearray(b"".join(row[2 * x:2 * x + 1] * 3 + row[2 * x + 1:2 * x + 2] for x in range(w)))
        else:
            line = row
        out.append(bytes(line))
    return w, h, out
