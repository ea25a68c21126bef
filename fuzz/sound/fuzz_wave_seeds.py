#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_wave: small WAVE files of the kinds the
reader meets, well-formed and faulty."""

import os
import struct
import sys


def chunk(cid, body, stated=None):
    size = len(body) if stated is None else stated
    return cid + struct.pack('<I', size) + body + (b'\0' if len(body) % 2 else b'')


def riff(form, chunks):
    return b'RIFF' + struct.pack('<I', len(chunks) + 4) + form + chunks


def fields(tag, channels, rate, bits):
    align = channels * bits // 8
    return struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)


def square(channels, bits, frames, amplitude):
    out = bytearray()
    for frame in range(frames):
        high = (frame // 10) % 2 == 0
        for _ in range(channels):
            if bits == 8:
                out.append(128 + amplitude if high else 128 - amplitude)
            else:
                out += struct.pack('<h', amplitude if high else -amplitude)
    return bytes(out)


SEEDS = {
    'pcm16_mono.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 1, 22050, 16)) +
                           chunk(b'data', square(1, 16, 64, 9000))),
    'pcm8_stereo.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 2, 11025, 8)) +
                            chunk(b'data', square(2, 8, 40, 60))),
    'fmt18.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 1, 22050, 16) + b'\0\0') +
                      chunk(b'data', square(1, 16, 16, 500))),
    'adpcm_extra.wav': riff(b'WAVE', chunk(b'fmt ', fields(2, 1, 22050, 4) + struct.pack('<H', 4) +
                                           b'\x01\x02\x03\x04') + chunk(b'data', b'\x11' * 32)),
    'other_fmt16.wav': riff(b'WAVE', chunk(b'fmt ', fields(3, 1, 22050, 32)) +
                            chunk(b'data', b'\0' * 16)),
    'truncated.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 1, 22050, 16)) +
                          chunk(b'data', square(1, 16, 8, 700), stated=4000)),
    'odd_chunk.wav': riff(b'WAVE', chunk(b'LIST', b'INFOx') + chunk(b'fmt ', fields(1, 1, 8000, 8)) +
                          chunk(b'odd ', b'abc') + chunk(b'data', square(1, 8, 9, 20))),
    'no_data.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 1, 22050, 16))),
    'short_fmt.wav': riff(b'WAVE', chunk(b'fmt ', fields(1, 1, 22050, 16)[:12]) +
                          chunk(b'data', b'\0' * 8)),
    'chunk_wraps.wav': riff(b'WAVE', chunk(b'data', b'ab') + chunk(b'junk', b'', stated=0xFFFFFFEE)),
    'not_riff.wav': b'RIFX' + riff(b'WAVE', b'')[4:],
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'corpus', 'fuzz_wave')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
