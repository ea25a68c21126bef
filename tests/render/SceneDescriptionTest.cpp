/*
 * Checks how the text of a scene description is split into a type, named sections, lists and
 * single values, and how the text helpers read numbers and fields. The description tests feed
 * short in-memory texts through one helper: a type line first, then bracketed sections with
 * key=value lines. The helper tests concentrate on malformed input, which has to come out as zero
 * or empty text.
 */
#include "Render/PSceneDescription.h"
#include "Render/SceneText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

namespace
{

// Drops the success flag of the inner Parse, so tests of malformed text can still look at what was
// read.
CPSceneDescription Parse(const std::string& text)
{
    CPSceneDescription scene;
    scene.Parse(text.data(), static_cast<int>(text.size()));
    return scene;
}

// The key before the equals sign does not matter, and the value keeps its case, unlike the keys
// and values inside sections.
TEST(SceneDescription, TypeIsTheTextAfterTheFirstEqualsInItsOwnCase)
{
    EXPECT_EQ(Parse("Mesh = House.P3D\n").GetType(), "House.P3D");
    EXPECT_EQ(Parse("anything=anim;Run,a.anm\n").GetType(), "anim;Run,a.anm");
}

TEST(SceneDescription, ShortOrMalformedTypeLinesGiveAnEmptyType)
{
    EXPECT_EQ(Parse("no equals sign\n").GetType(), "");
    EXPECT_EQ(Parse("type=\n").GetType(), "");
    EXPECT_EQ(Parse("=\n").GetType(), "");
    CPSceneDescription empty;
    EXPECT_FALSE(empty.Parse("", 0));
    // The length 17 stops just before the newline, so the comment is also the unterminated last
    // line of the text. With no type line found, parsing reports failure.
    EXPECT_FALSE(empty.Parse("// only a comment\n", 17));
}

TEST(SceneDescription, KeysAndValuesAreLowerCasedIntoTheirSections)
{
    CPSceneDescription scene = Parse("type=empty\n"
                                     "Stray=Ignored\n"
                                     "[Wall]\n"
                                     "EffectFile=Holey.FX\n"
                                     "[roof]\n"
                                     "type=3\n"
                                     "[WALL]\n"
                                     "Type=2\n"
                                     "type=5\n");
    // [Wall] and [WALL] are one section once lower-cased, and a repeated key keeps its last value:
    // 2 is replaced by 5. The stray line before the first header belongs to no section and is
    // dropped.
    EXPECT_THAT(scene.GetSections()["wall"],
                UnorderedElementsAre(Pair("effectfile", "holey.fx"), Pair("type", "5")));
    EXPECT_THAT(scene.GetSections()["roof"], UnorderedElementsAre(Pair("type", "3")));
    EXPECT_EQ(scene.GetSections().size(), 2u);
}

TEST(SceneDescription, SceneKeysFillTheirListsInFileOrderAndSingleValuesTakeTheLast)
{
    CPSceneDescription scene = Parse("t=empty\n"
                                     "[a]\n"
                                     "Sprite=S1,1,2,3,4,\n"
                                     "lod=b.rdf,10\n"
                                     "LOD=b.rdf,10\n"
                                     "light=l,a,0,1,2,3,1,1,1,0.5,9\n"
                                     "linekeypoint=1,2,3\n"
                                     "psystem=Fire,a,0,0,0,0.1,Smoke\n"
                                     "linecolor=FF00FF\n"
                                     "linecolor=00ff00\n"
                                     "description=First.xml\n"
                                     "description=Second.xml\n"
                                     "shadowtextures=Shadows,_s.tga,_s.fx\n");
    EXPECT_THAT(scene.GetSprites(), ElementsAre("s1,1,2,3,4,"));
    // Equal entries are kept twice; the lists do not remove duplicates.
    EXPECT_THAT(scene.GetLods(), ElementsAre("b.rdf,10", "b.rdf,10"));
    EXPECT_THAT(scene.GetLights(), ElementsAre("l,a,0,1,2,3,1,1,1,0.5,9"));
    EXPECT_THAT(scene.GetLineKeyPoints(), ElementsAre("1,2,3"));
    EXPECT_THAT(scene.GetParticleSystems(), ElementsAre("fire,a,0,0,0,0.1,smoke"));
    // Single values are overwritten by later lines, so FF00FF gives way to 00ff00.
    EXPECT_EQ(scene.GetLineColour(), "00ff00");
    EXPECT_EQ(scene.GetDescriptionFile(), "second.xml");
    EXPECT_EQ(scene.GetShadowTextures(), "shadows,_s.tga,_s.fx");
    // Keys with a meaning for the whole scene go to their own lists and are not stored in the
    // section they were written in.
    EXPECT_THAT(scene.GetSections()["a"], IsEmpty());
}

TEST(SceneDescription, CommentsAndBlankLinesAreSkippedAndQuotesKeepSeparators)
{
    CPSceneDescription scene = Parse("// heading\n"
                                     "type=empty\n"
                                     "\n"
                                     "[a] \n"
                                     "param=\"x=1\"\n");
    EXPECT_EQ(scene.GetType(), "empty");
    // The quotes are removed and the equals sign between them stays part of the value. The blank
    // after [a] does not become part of the section's name.
    EXPECT_THAT(scene.GetSections()["a"], UnorderedElementsAre(Pair("param", "x=1")));
}

TEST(SceneText, NumbersReadTheirLeadingPartAndBadOnesReadAsZero)
{
    EXPECT_FLOAT_EQ(SceneFloat("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(SceneFloat(" -2.25abc"), -2.25f);
    EXPECT_FLOAT_EQ(SceneFloat("+3"), 3.0f);
    // Standard parsers accept "nan" and "inf" and turn "1e999" into infinity; here they must all
    // read as 0, so no such value reaches a scene.
    for (const char* bad : {"", "abc", "nan", "inf", "-inf", "1e999", "+-1"})
        EXPECT_EQ(SceneFloat(bad), 0.0f) << bad;
    EXPECT_EQ(SceneInt("42x"), 42);
    EXPECT_EQ(SceneInt("-7"), -7);
    // Numbers that do not fit an int give 0 and are not cut to the nearest limit.
    for (const char* bad : {"", "x", "99999999999", "-99999999999"})
        EXPECT_EQ(SceneInt(bad), 0) << bad;
    EXPECT_EQ(SceneHex("ff00ff"), 0xFF00FFu);
    EXPECT_EQ(SceneHex("0xFF"), 0xFFu);
    EXPECT_EQ(SceneHex("ffffffff"), 0xFFFFFFFFu);
    // Eight digits fill 32 bits; a ninth overflows, and the result is 0, not the low 32 bits.
    EXPECT_EQ(SceneHex("1ffffffff"), 0u);
    EXPECT_EQ(SceneHex("zz"), 0u);
}

TEST(SceneText, FieldsPastTheEndAreEmpty)
{
    const auto fields = SplitSceneFields("a,,c", ",");
    EXPECT_THAT(fields, ElementsAre("a", "", "c"));
    EXPECT_EQ(SceneField(fields, 7), "");
    // Empty text gives no fields at all, whereas an empty stretch between two commas counts as a
    // field.
    EXPECT_THAT(SplitSceneFields("", ","), IsEmpty());
}

} // namespace
