#pragma once
// Small helpers for reading whole files or parts of them through standard
// streams.

#include <cstdint>
#include <istream>

// The stream's length in bytes, with the read position back at the start;
// -1 when seeking fails.
std::int64_t StreamLength(std::istream& in);

// Reads up to `count` bytes into `destination`; returns how many arrived.
std::int64_t ReadBytes(std::istream& in, char* destination, std::int64_t count);
