#!/usr/bin/env python3
"""Writes sheet.png: a 32x32 RGBA texture whose red and green channels encode x and y
(8 levels per texel), so that a wrong texture coordinate shows as a wrong colour."""
import struct
import zlib
from pathlib import Path

WIDTH = HEIGHT = 32


def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(
    b"\x00" + b"".join(bytes((x * 8, y * 8, 128, 255)) for x in range(WIDTH)) for y in range(HEIGHT)
)
png = (
    b"\x89PNG\r\n\x1a\n"
    + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(rows, 9))
    + chunk(b"IEND", b"")
)
Path(__file__).with_name("sheet.png").write_bytes(png)
