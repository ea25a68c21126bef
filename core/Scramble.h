#pragma once
// The additive byte scramble of data files and pack archives: byte i of a
// buffer gets key byte (i mod 1933) added (scramble) or subtracted
// (unscramble), modulo 256. The key index starts at 0 for every buffer; a
// buffer read in pieces passes each piece's offset into the whole.

#include <cstddef>
#include <span>

inline constexpr std::size_t kScrambleKeyLength = 1933;

unsigned char ScrambleKeyByte(std::size_t index);
void ScrambleBuffer(std::span<char> buffer, std::size_t offset = 0);
void UnscrambleBuffer(std::span<char> buffer, std::size_t offset = 0);
// Writes the unscrambled `source` to `destination` (which holds as many bytes).
void UnscrambleCopy(std::span<const char> source, char* destination, std::size_t offset = 0);
