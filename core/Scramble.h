#pragma once
// The additive byte scramble of data files and pack archives: byte i of a
// buffer gets key byte (i mod 1933) added (scramble) or subtracted
// (unscramble), modulo 256. The key index starts at 0 for every buffer.

#include <cstddef>
#include <span>

inline constexpr std::size_t kScrambleKeyLength = 1933;

unsigned char ScrambleKeyByte(std::size_t index);
void ScrambleBuffer(std::span<char> buffer);
void UnscrambleBuffer(std::span<char> buffer);
