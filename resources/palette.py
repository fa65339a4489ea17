#!/usr/bin/env python3
"""Makes the PNG files in DIR lighter, in place: each becomes an image of at
most 256 colours (pngquant, at a quality of 85 to 100; one that cannot keep
that quality stays as drawn), then zopflipng compresses it again, losslessly.
The artwork's smooth shading needs far fewer colours than its 8-bit RGBA
pixels can hold, so this takes about two thirds off each file, and both
tools give the same bytes for the same input, so the build stays
reproducible.

usage: palette.py PNGQUANT ZOPFLIPNG DIR"""

import os
import subprocess
import sys

# pngquant's exit code when the palette falls short of the lowest quality.
QUALITY_TOO_LOW = 99


def lighten(pngquant, zopflipng, path):
    quantized = path + ".palette"
    smaller = path + ".zopfli"
    for leftover in (quantized, smaller):
        # zopflipng keeps an existing output that is smaller than its own.
        if os.path.exists(leftover):
            os.remove(leftover)
    r = subprocess.run([pngquant, "--quality=85-100", "--speed=1", "--strip", "--output", quantized, "--", path],
                       capture_output=True, text=True)
    if r.returncode == QUALITY_TOO_LOW:
        print("%s: no palette keeps its quality; it stays in full colour" % path)
        quantized = path
    elif r.returncode != 0:
        sys.exit("%s failed on %s: %s" % (pngquant, path, r.stderr.strip()))
    r = subprocess.run([zopflipng, "-y", quantized, smaller], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed on %s: %s" % (zopflipng, quantized, r.stdout.strip() + r.stderr.strip()))
    os.replace(smaller, path)
    if quantized != path:
        os.remove(quantized)


def main(pngquant, zopflipng, folder):
    for name in sorted(os.listdir(folder)):
        if name.endswith(".png"):
            lighten(pngquant, zopflipng, os.path.join(folder, name))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
