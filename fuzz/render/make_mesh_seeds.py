#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_mesh: one small valid record of each format
the target reads, behind the byte that picks it (0 plain static node, 1 "p3d"
static node, 2 animated node, 3 part-animation file). Run from anywhere; the
files go to fuzz/corpus/fuzz_mesh/."""

import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "corpus" / "fuzz_mesh"


def name_field(name):
    return name.encode().ljust(260, b"\0")


def vertex(x, y, z):
    return struct.pack("<6fII4f", x, y, z, 0.0, 0.0, 1.0, 0xFF808080, 0, 0.0, 0.0, 0.0, 0.0)


def triangle(offset):
    vertices = [vertex(offset, 0, 0), vertex(offset + 1, 0, 0), vertex(offset, 1, 0)]
    return (struct.pack("<i", 3) + b"".join(vertices) + struct.pack("<i", 3) +
            struct.pack("<3H", 0, 1, 2))


def placement(x, y, z):
    return struct.pack("<7f", x, y, z, 0.0, 0.0, 0.0, 1.0)


def body(s1, s2, s3, mass):
    return struct.pack("<4f", 0.0, s1, s2, s3) + bytes(32) + struct.pack("<f", mass)


def geometry(kind, s1, s2, s3, radius, mass):
    return (struct.pack("<i3f", kind, s1, s2, s3) + struct.pack("<3f", 0.0, 0.0, 0.5) +
            struct.pack("<4f", 0.0, 0.0, 0.0, 1.0) + struct.pack("<2f", radius, mass))


def part_box():
    return struct.pack("<3f", 0.0, 0.0, 0.0) + bytes(4) + struct.pack("<3f", 1.0, 1.0, 1.0) + bytes(68)


def plain_node(name, offset, children=()):
    return (struct.pack("<i", 0) + name_field(name) + triangle(offset) + struct.pack("<i", 1) +
            part_box() + struct.pack("<i", len(children)) + b"".join(children))


def p3d_node(name, offset, children=()):
    return (struct.pack("<i", 0) + name_field(name) + placement(0, 0, 1) + body(1, 2, 1, 5) +
            triangle(offset) + struct.pack("<i", 2) + geometry(0, 1, 2, 1, 0, 1) +
            geometry(1, 1, 2, 1, 0.5, 1) + struct.pack("<i", len(children)) + b"".join(children))


def animated_node(name, frames, children=()):
    animation = struct.pack("<if", frames, 2400.0) + b"".join(triangle(i) for i in range(frames))
    return (name_field(name) + placement(0, 0, 0) + body(1, 1, 1, 1) +
            geometry(0, 1, 1, 1, 0, 1) + animation + struct.pack("<i", 1) +
            geometry(0, 1, 1, 1, 0, 1) + struct.pack("<i", len(children)) + b"".join(children))


def part_animation_file():
    tracks = []
    for name in (b"Door", b"lid"):
        keys = b""
        for i in range(3):
            matrix = [1.0, 0.0, 0.0, float(i), 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0]
            keys += struct.pack("<f12f", 0.5, *matrix)
        tracks.append(struct.pack("<i", len(name)) + name + struct.pack("<i", 3) + keys)
    return struct.pack("<i", len(tracks)) + b"".join(tracks)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    seeds = {
        "plain.bin": b"\0" + plain_node("House", 0, [plain_node("Door", 2)]),
        "p3d.bin": b"\1" + p3d_node("Crate", 0, [p3d_node("Lid", 1)]),
        "animated.bin": b"\2" + animated_node("Body", 2, [animated_node("Arm", 2)]),
        "parts.bin": b"\3" + part_animation_file(),
    }
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
