#pragma once
// A data file loaded from bytes written into the test's temporary folder.

#include "core/PDataFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::unique_ptr<CPDataFile> LoadedBytes(const TempFolder& folder, const std::string& bytes,
                                               const std::string& name = "mesh.bin")
{
    folder.WriteFile(name, bytes);
    auto file = std::make_unique<CPDataFile>(name);
    EXPECT_EQ(file->Load(), S_OK);
    return file;
}
