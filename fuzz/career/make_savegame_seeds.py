#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_savegame into fuzz/corpus/fuzz_savegame/:
save-slot files, whole and damaged."""

import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent.parent / "corpus" / "fuzz_savegame"


def text(value):
    data = value.encode()
    return struct.pack("<i", len(data)) + data


def save_time(year, month, day_of_week, day, hour, minute, second, milliseconds):
    return struct.pack("<8H", year, month, day_of_week, day, hour, minute, second, milliseconds)


def sample(x, y, z, t):
    return struct.pack("<8f", x, y, z, 0.0, 0.0, 0.0, 1.0, t)


def level(best, mark, car="", samples=()):
    record = struct.pack("<fii", best, mark, len(samples))
    if samples:
        record += text(car) + b"".join(samples)
    return record


def save(profile, player, time, races, points, levels):
    levels = list(levels) + [level(0.0, 4)] * (10 - len(levels))
    return (text(profile) + text(player) + time + struct.pack("<ii", races, points)
            + b"".join(levels))


def seeds():
    fresh = save("", "", save_time(0, 0, 0, 0, 0, 0, 0, 0), 0, 0, [])
    career = save("alice", "bmw", save_time(2026, 12, 4, 17, 15, 30, 5, 250), 7, 120, [
        level(61.25, 4, "bmw", [sample(1, 2, 3, 0.05), sample(4, 5, 6, 0.1)]),
        level(75.5, 3),
        level(0.0, 4, "", []),
        level(90.0, 1, "uaz", [sample(0, 0, 0, 0.05)]),
    ])
    old = save("bob", "uaz", save_time(1999, 1, 5, 1, 0, 0, 0, 0), 1, -5, [])
    same_time = save("carol", "tvr", save_time(2026, 6, 1, 15, 12, 0, 0, 0), 2, 2, [])
    negative_count = bytearray(career)
    struct.pack_into("<i", negative_count, len(text("alice") + text("bmw")) + 16 + 8 + 8, -1)
    return {
        "empty": b"",
        "fresh": fresh,
        "career": career,
        "old": old,
        "same-time-as-others": same_time,
        "truncated": career[:-7],
        "trailing": career + b"\0",
        "negative-count": bytes(negative_count),
        "huge-string": struct.pack("<i", 0x7FFFFFFF) + b"abc",
    }


def main():
    CORPUS.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
