#!/usr/bin/env python3
"""Reads a BMP file with PIL and prints how PIL takes it, then its pixels.

usage: read_bitmap.py FILE
Prints one line "MODE RAWMODE WIDTH HEIGHT" (the raw mode names the bits that PIL unpacks: "P;4", "BGR;15", ...),
then every pixel as red, green and blue bytes, row by row from the top. Exits with 77 when PIL is not installed.
"""
import sys

try:
    from PIL import Image
except ImportError:
    sys.stderr.write("reader missing: PIL (python3-pil)\n")
    sys.exit(77)

image = Image.open(sys.argv[1])
rawmode = image.tile[0][3][0] if isinstance(image.tile[0][3], tuple) else image.tile[0][3]
sys.stdout.buffer.write(("%s %s %d %d\n" % (image.mode, rawmode, image.width, image.height)).encode("ascii"))
sys.stdout.buffer.write(image.convert("RGB").tobytes())
