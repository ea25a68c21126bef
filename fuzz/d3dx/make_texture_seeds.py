#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_texture: tiny valid images of every format
the D3DX texture functions read (TGA, BMP, PNG and DDS written here, JPEG by
ImageMagick's convert). Run from anywhere; the files go to
fuzz/corpus/fuzz_texture/."""

import pathlib
import struct
import subprocess
import sys
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "corpus" / "fuzz_texture"

# Colours as (B, G, R, A).
RED = (0, 0, 255, 255)
GREEN = (0, 255, 0, 255)
BLUE = (255, 0, 0, 255)
HALF_WHITE = (255, 255, 255, 128)
QUAD = [RED, GREEN, BLUE, HALF_WHITE]


def pixels(width, height):
    return [QUAD[(x + y) % 4] for y in range(height) for x in range(width)]


def tga_header(image_type, width, height, bits, map_length=0, map_bits=0, descriptor=0):
    return struct.pack("<BBBHHBHHHHBB", 0, 1 if map_length else 0, image_type, 0, map_length,
                       map_bits, 0, 0, width, height, bits, descriptor)


def tga_true_colour(width, height, bits):
    body = b"".join(bytes(p[:bits // 8]) for p in pixels(width, height))
    return tga_header(2, width, height, bits, descriptor=8 if bits == 32 else 0) + body


def tga_run_length():
    # 4 x 4, 24-bit: a run of 6 red pixels, 2 raw pixels, a run of 8 blue.
    body = bytes([0x85]) + bytes(RED[:3]) + bytes([0x01]) + bytes(GREEN[:3]) + bytes(
        HALF_WHITE[:3]) + bytes([0x87]) + bytes(BLUE[:3])
    return tga_header(10, 4, 4, 24) + body


def tga_colour_mapped(run_length):
    palette = b"".join(bytes(p[:3]) for p in QUAD)
    if run_length:
        body = bytes([0x83, 1, 0x03, 0, 1, 2, 3])
        return tga_header(9, 4, 2, 8, 4, 24) + palette + body
    return tga_header(1, 4, 2, 8, 4, 24) + palette + bytes([0, 1, 2, 3, 3, 2, 1, 0])


def tga_grey():
    return tga_header(3, 2, 2, 8) + bytes([0, 85, 170, 255])


def tga_rgb15():
    return tga_header(2, 2, 2, 16) + struct.pack("<4H", 0x7C00, 0x03E0, 0x001F, 0x7FFF)


def bmp(width, height, bits, rows, palette=b"", info=None, compression=0):
    info = info or struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 2835,
                               2835, 0, 0)
    offset = 14 + len(info) + len(palette)
    data = b"".join(rows)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def pad(row):
    return row + bytes(-len(row) % 4)


def bmp_24(width, height, top_down=False):
    rows = [pad(b"".join(bytes(p[:3]) for p in pixels(width, height)[y * width:(y + 1) * width]))
            for y in range(height)]
    return bmp(width, -height if top_down else height, 24, rows)


def bmp_palette(bits, width):
    palette = b"".join(bytes(p[:3]) + b"\0" for p in QUAD)
    per_byte = 8 // bits
    rows = []
    for y in range(2):
        indices = [(x + y) % 4 % (1 << bits) for x in range(width)]
        packed = bytearray()
        for start in range(0, width, per_byte):
            value = 0
            for i, index in enumerate(indices[start:start + per_byte]):
                value |= index << (8 - bits * (i + 1))
            packed.append(value)
        rows.append(pad(bytes(packed)))
    return bmp(width, 2, bits, rows, palette)


def bmp_16():
    rows = [pad(struct.pack("<2H", 0x7C00, 0x03E0)), pad(struct.pack("<2H", 0x001F, 0x7FFF))]
    return bmp(2, 2, 16, rows)


def bmp_32_bitfields():
    info = struct.pack("<IiiHHIIiiII", 108, 2, 2, 1, 32, 3, 16, 2835, 2835, 0, 0)
    info += struct.pack("<4I", 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + b"sRGB" + bytes(48)
    rows = [b"".join(bytes(p) for p in QUAD[:2]), b"".join(bytes(p) for p in QUAD[2:])]
    return bmp(2, 2, 32, rows, info=info, compression=3)


def bmp_core():
    info = struct.pack("<IHHHH", 12, 2, 2, 1, 24)
    rows = [pad(bytes(RED[:3]) + bytes(GREEN[:3])), pad(bytes(BLUE[:3]) + bytes(RED[:3]))]
    return bmp(2, 2, 24, rows, info=info)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, palette=None):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    chunks = png_chunk(b"IHDR", header)
    if palette:
        chunks += png_chunk(b"PLTE", palette)
    chunks += png_chunk(b"IDAT", zlib.compress(raw))
    return b"\x89PNG\r\n\x1a\n" + chunks + png_chunk(b"IEND", b"")


def rgba(p):
    return bytes([p[2], p[1], p[0], p[3]])


def png_rgba():
    return png(2, 2, 6, 8, [rgba(RED) + rgba(GREEN), rgba(BLUE) + rgba(HALF_WHITE)])


def png_rgb():
    return png(3, 2, 2, 8, [b"".join(rgba(p)[:3] for p in pixels(3, 2)[y * 3:y * 3 + 3])
                            for y in range(2)])


def png_grey():
    return png(2, 2, 0, 8, [bytes([0, 85]), bytes([170, 255])])


def png_grey_alpha():
    return png(2, 1, 4, 8, [bytes([40, 255, 200, 128])])


def png_palette():
    palette = b"".join(rgba(p)[:3] for p in QUAD)
    return png(4, 1, 3, 2, [bytes([0b00011011])], palette)


def png_16bit():
    return png(1, 1, 6, 16, [bytes([0xFF, 0, 0x80, 0, 0, 0, 0xFF, 0xFF])])


def dds(width, height, mips, pixel_format, caps2, data):
    flags = 0x1007 | (0x20000 if mips else 0)
    header = struct.pack("<4sIIIIIII", b"DDS ", 124, flags, height, width, 0, 0, mips)
    header += bytes(44) + struct.pack("<II4sIIIII", 32, *pixel_format)
    header += struct.pack("<IIIII", 0x1000 | (0x400008 if mips else 0), caps2, 0, 0, 0)
    return header + data


def rgb_format(flags, bits, red, green, blue, alpha):
    return (flags, b"\0\0\0\0", bits, red, green, blue, alpha)


ARGB = rgb_format(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
XRGB = rgb_format(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0)
R5G6B5 = rgb_format(0x40, 16, 0xF800, 0x7E0, 0x1F, 0)
L8 = rgb_format(0x20000, 8, 0xFF, 0, 0, 0)
A8 = rgb_format(0x2, 8, 0, 0, 0, 0xFF)


def four_cc(code):
    return (0x4, code, 0, 0, 0, 0, 0)


def argb_levels(width, height, mips):
    data = b""
    for level in range(mips):
        data += b"".join(bytes(p) for p in pixels(max(1, width >> level), max(1, height >> level)))
    return data


def block_bytes(width, height, block):
    return ((width + 3) // 4) * ((height + 3) // 4) * block


def dxt_levels(width, height, mips, block):
    size = sum(block_bytes(max(1, width >> l), max(1, height >> l), block) for l in range(mips))
    return bytes((i * 37) & 0xFF for i in range(size))


def jpeg(name, *options):
    target = OUT / name
    source = "gradient:red-blue"
    try:
        subprocess.run(["convert", "-size", "16x8", source, *options, str(target)], check=True)
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"skipped {name}: {error}", file=sys.stderr)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    seeds = {
        "tga-rgb24.tga": tga_true_colour(3, 2, 24),
        "tga-argb32.tga": tga_true_colour(2, 2, 32),
        "tga-rle24.tga": tga_run_length(),
        "tga-mapped.tga": tga_colour_mapped(False),
        "tga-mapped-rle.tga": tga_colour_mapped(True),
        "tga-grey.tga": tga_grey(),
        "tga-rgb15.tga": tga_rgb15(),
        "bmp-rgb24.bmp": bmp_24(3, 2),
        "bmp-top-down.bmp": bmp_24(2, 2, top_down=True),
        "bmp-8bit.bmp": bmp_palette(8, 3),
        "bmp-4bit.bmp": bmp_palette(4, 5),
        "bmp-1bit.bmp": bmp_palette(1, 9),
        "bmp-16bit.bmp": bmp_16(),
        "bmp-32bit-v4.bmp": bmp_32_bitfields(),
        "bmp-core.bmp": bmp_core(),
        "png-rgba.png": png_rgba(),
        "png-rgb.png": png_rgb(),
        "png-grey.png": png_grey(),
        "png-grey-alpha.png": png_grey_alpha(),
        "png-palette.png": png_palette(),
        "png-16bit.png": png_16bit(),
        "dds-argb-mips.dds": dds(4, 4, 3, ARGB, 0, argb_levels(4, 4, 3)),
        "dds-xrgb.dds": dds(2, 2, 0, XRGB, 0, argb_levels(2, 2, 1)),
        "dds-r5g6b5.dds": dds(2, 2, 0, R5G6B5, 0, bytes(8)),
        "dds-l8.dds": dds(4, 2, 0, L8, 0, bytes(range(8))),
        "dds-a8.dds": dds(2, 2, 0, A8, 0, bytes([0, 64, 128, 255])),
        "dds-dxt1-mips.dds": dds(8, 8, 4, four_cc(b"DXT1"), 0, dxt_levels(8, 8, 4, 8)),
        "dds-dxt5.dds": dds(4, 4, 1, four_cc(b"DXT5"), 0, dxt_levels(4, 4, 1, 16)),
        "dds-cube.dds": dds(2, 2, 2, ARGB, 0xFE00, argb_levels(2, 2, 2) * 6),
    }
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)
    jpeg("jpeg-baseline.jpg", "-quality", "90")
    jpeg("jpeg-grey.jpg", "-colorspace", "Gray")
    jpeg("jpeg-progressive.jpg", "-interlace", "Plane")
    jpeg("jpeg-420.jpg", "-sampling-factor", "2x2", "-quality", "75")


if __name__ == "__main__":
    main()
