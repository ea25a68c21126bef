#pragma once
// "--smoke" on a benchmark's command line asks for one short repetition of
// each benchmark, so CI can check that every benchmark still runs (no timing
// is judged there). Call before benchmark::Initialize, which would reject the
// unknown flag.

#include <cstring>

// Removes "--smoke" from the arguments; true when it was there.
inline bool TakeSmokeFlag(int& argc, char** argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}
