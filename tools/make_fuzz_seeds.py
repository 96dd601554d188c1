#!/usr/bin/env python3
"""Writes the fuzz seeds of crafted pictures into tests/fuzz/seeds/: PNG data
whose compressed rows do not end where the rows end (the stream runs on past
them, stops short of them, or carries data after its end), on their own, in a
stored form and in a theme file. Each is a few hundred bytes: zeros compress
about a thousand to one, so a stream that runs on far stays small.

    tools/make_fuzz_seeds.py            # from the repository's top folder
"""
import base64
import os
import struct
import zlib

SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "seeds")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows, interlace=0, extra_idat=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, interlace)
    idat = chunk(b"IDAT", rows) + (chunk(b"IDAT", extra_idat) if extra_idat else b"")
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + idat + chunk(b"IEND", b"")


def rows_bytes(width, height):
    return height * (1 + 3 * width)


def cases():
    exact = rows_bytes(16, 16)
    yield "runs_on.png", png(16, 16, zlib.compress(bytes(exact + 256 * 1024), 9))
    yield "stops_short.png", png(16, 16, zlib.compress(bytes(exact - 17), 9))
    yield "after_the_end.png", png(16, 16, zlib.compress(bytes(exact), 9) + b"\x78\x9c" + bytes(40))
    yield "second_stream.png", png(16, 16, zlib.compress(bytes(exact), 9), extra_idat=zlib.compress(bytes(4096), 9))
    yield "unfinished.png", png(16, 16, zlib.compress(bytes(exact), 9)[:-6])
    # Interlaced, the seven reduced images of 5 x 3 pixels take far fewer than 4096 bytes.
    yield "runs_on_interlaced.png", png(5, 3, zlib.compress(bytes(4096), 9), interlace=1)


def form(pictures):
    lines = ["form frmfuzz"]
    for n, (plain, at2x) in enumerate(pictures):
        lines.append("control cmd_%d ctlButton 0 %d 240 240" % (n, n * 240))
        value = "picture bitmap " + base64.b64encode(plain).decode()
        if at2x:
            value += " @2x " + base64.b64encode(at2x).decode()
        lines.append("  picstate1 = " + value)
        lines.append("end")
    return ("\n".join(lines) + "\n").encode()


def bitmap(width, height):
    row = (width * 3 + 3) & ~3
    pixels = bytes(row * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def theme(records):
    data = b"Kestro qdl 1"
    for record in records:
        data += struct.pack("<II", 4, 4) + record
    return data + bytes(max(0, 100 - len(data)))


def main():
    pictures = dict(cases())
    for name, data in pictures.items():
        write("png", name, data)
    runs_on = pictures["runs_on.png"]
    good = png(8, 8, zlib.compress(bytes(rows_bytes(8, 8)), 9))
    good_at2x = png(16, 16, zlib.compress(bytes(rows_bytes(16, 16)), 9))
    write("form", "runs_on.kfm", form([(runs_on, None), (good, runs_on), (pictures["stops_short.png"], None)]))
    write("form", "runs_on_at2x.kfm", form([(good, good_at2x), (good, pictures["after_the_end.png"])]))
    # A bitmap whose bytes run on past its rows with a run-on PNG, and a record
    # holding that PNG where its bitmap should be.
    write("theme", "runs_on.qdl", theme([bitmap(4, 4) + runs_on, runs_on]))


def write(target, name, data):
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
    print("%s/%s: %d bytes" % (target, name, len(data)))


if __name__ == "__main__":
    main()
