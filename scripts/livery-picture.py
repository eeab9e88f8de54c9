"""Writes a 512 x 512 livery picture (PNG) to the path given: diagonal stripes, a disc and a
chequered band, colours no truck model wears, so that the livery is plain to see."""
import struct
import sys
import zlib

SIDE = 512


def pixel(x, y):
    if (x - 256) ** 2 + (y - 120) ** 2 < 80 ** 2:
        return (0, 180, 170)
    if 200 <= y < 300:
        return (245, 245, 245) if (x // 32 + y // 32) % 2 else (20, 20, 30)
    return (250, 140, 20) if ((x + y) // 40) % 2 else (110, 30, 150)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIDE)) for y in range(SIDE))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
