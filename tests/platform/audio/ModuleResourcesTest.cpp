/*
 * Checks resources registered by name and type as they are looked up, loaded and locked through
 * the Win32 calls. The tests never unregister anything, so each uses a name of its own to stay
 * independent within one process.
 */
#include "platform/audio/ModuleResources.h"

#include <gtest/gtest.h>

#include <string>

TEST(ModuleResources, RegisteredResourceIsFoundWithoutRegardToCase)
{
    ASSERT_TRUE(RegisterModuleResource("Click.wav", "WAV", "click bytes"));
    HRSRC found = FindResourceA(nullptr, "CLICK.WAV", "wav");
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    // The size is the 11 characters of the text, with no terminating zero counted.
    EXPECT_EQ(SizeofResource(nullptr, found), 11u);
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(loaded)), 11), "click bytes");
}

TEST(ModuleResources, NamesTypesAndModulesMustMatch)
{
    ASSERT_TRUE(RegisterModuleResource("beep", "WAVE", "beep"));
    // Neither a shorter type nor a longer name may match by prefix.
    EXPECT_EQ(FindResourceA(nullptr, "beep", "WAV"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "beeps", "WAVE"), nullptr);
    int otherModule = 0;
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&otherModule), "beep", "WAVE"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, nullptr, "WAVE"), nullptr);
}

TEST(ModuleResources, ForgedHandlesGiveNothing)
{
    int notAResource = 0;
    // The address of a plain int, which must be recognised as no resource before it is read.
    const auto forged = reinterpret_cast<HRSRC>(&notAResource);
    EXPECT_EQ(LoadResource(nullptr, forged), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, forged), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(ModuleResources, RegisteringANameTwiceKeepsTheFirstBytes)
{
    ASSERT_TRUE(RegisterModuleResource("twice", "WAV", "first"));
    HRSRC before = FindResourceA(nullptr, "twice", "WAV");
    // Names that differ only in case are the same name, so this is refused and the earlier handle
    // and bytes stay valid.
    EXPECT_FALSE(RegisterModuleResource("TWICE", "wav", "second"));
    HRSRC after = FindResourceA(nullptr, "twice", "WAV");
    EXPECT_EQ(before, after);
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, after))),
                          SizeofResource(nullptr, after)),
              "first");
}
