/*
 * Measures and reads standard streams, reporting failure or a short read through the returned
 * number rather than by throwing itself.
 */
#include "core/BinaryFile.h"

std::int64_t StreamLength(std::istream& in)
{
    if (!in.seekg(0, std::ios::end))
        return -1;
    const std::streamoff length = in.tellg();
    if (length < 0 || !in.seekg(0, std::ios::beg))
        return -1;
    return length;
}

std::int64_t ReadBytes(std::istream& in, char* destination, std::int64_t count)
{
    if (count <= 0)
        return 0;
    in.read(destination, count);
    return in.gcount();
}
