#!/usr/bin/env python3
"""Writes the seed corpora of the career fuzz targets (fuzz_mission,
fuzz_player, fuzz_coeff, fuzz_scores) into fuzz/corpus/."""

import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent.parent / "corpus"

MISSION = (
    "12.5 100 200 0 k1,30;k2,70 50 k3,20;k4,80\r\n"
    "// comment\r\n"
    "-1 -7 8 9 tank 0 repair,50;;x,-3\r\n"
    "3.5 1 2\r\n"
    "sources\r\n"
    "src1 north 1 2.5 tank,40;jeep,60\r\n"
    "src2 north 0 1 jeep,100\r\n"
    "nowhere south\r\n"
)

PROFILE = "mgun\nnone\nrlauncher\nmine1\narmor2\nbumper1\nengine3\nbomb\n2\nnitro\nnone\n"


def name_prefixed(name, text):
    data = name.encode()
    return bytes([len(data)]) + data + text.encode()


def score_record(level, name, p, q, r):
    data = name.encode()
    return struct.pack("<ii", level, len(data)) + data + struct.pack("<iii", p, q, r)


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def main():
    write("fuzz_mission", "typical", name_prefixed("m", MISSION))
    write("fuzz_mission", "parent", name_prefixed("..\\m", MISSION))
    write("fuzz_mission", "checkpoints_only", name_prefixed("M", "1 2 3 4 a,1 5 b,2\n"))

    write("fuzz_player", "typical", PROFILE)
    write("fuzz_player", "short", "mgun\nnone\n")
    write("fuzz_player", "negative_count", PROFILE.replace("\n2\n", "\n-9\n"))

    write("fuzz_coeff", "typical", "1.0\n1.5\n0.75\n1.2\n")
    write("fuzz_coeff", "short", "1\n2\n3\n")
    write("fuzz_coeff", "not_finite", "1\nnan\n3\ninf\n")

    write("fuzz_scores", "typical",
          score_record(0, "anna", 1, 2, 3) + score_record(0, "", 4, 5, 6)
          + score_record(2, "boris", 0, 59, 99))
    write("fuzz_scores", "full_level",
          b"".join(score_record(4, "p%d" % i, i, 0, 0) for i in range(9)))
    write("fuzz_scores", "odd",
          score_record(10, "outside", 0, 0, 0) + score_record(-1, "neg", 0, 0, 0)
          + struct.pack("<ii", 0, 0x7FFFFFFF) + b"xy")


if __name__ == "__main__":
    main()
