/*
 * Checks LoadXmlDocument, which fills a TiXmlDocument from a loose file or a pack archive entry
 * and returns whether that worked. Besides the result, the tests look at the error left in the
 * document, since a missing file, an empty one and a broken one differ there. Several load into
 * one document repeatedly to show that nothing of an earlier load remains.
 */
#include "core/XmlFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Registered archives are global, so they are cleared before and after a test; otherwise a file
// meant to be missing could be found in another test's archive.
class XmlFile : public testing::Test
{
protected:
    XmlFile() { g_PackArchives().clear(); }
    ~XmlFile() override { g_PackArchives().clear(); }

    TempFolder m_folder;
    TiXmlDocument m_document;
};

// Gives an empty string when there is no root, so the string comparisons never receive a null
// pointer.
const char* RootName(const TiXmlDocument& document)
{
    const TiXmlElement* root = document.RootElement();
    return root != nullptr ? root->Value() : "";
}

} // namespace

TEST_F(XmlFile, ParsesALooseFileFoundWithoutRegardToCase)
{
    m_folder.WriteFile("Data/Cars/car.xml", "<car name=\"rocket\"><wheel/></car>");
    ASSERT_TRUE(LoadXmlDocument(m_document, "DATA\\Cars\\Car.XML"));
    EXPECT_FALSE(m_document.Error());
    EXPECT_STREQ(RootName(m_document), "car");
    EXPECT_STREQ(m_document.RootElement()->Attribute("name"), "rocket");
    // The document is named by the path as passed in, not by the spelling on disk.
    EXPECT_STREQ(m_document.Value(), "DATA\\Cars\\Car.XML");
}

TEST_F(XmlFile, ParsesADocumentFromAPackArchive)
{
    ASSERT_EQ(WritePackArchive("data.pak", {{"data\\descriptions\\crate.xml",
                                             "<object type=\"crate\" mass=\"12\"/>"}}),
              S_OK);
    ASSERT_EQ(AddPackArchive("data.pak"), S_OK);
    ASSERT_TRUE(LoadXmlDocument(m_document, "Data\\Descriptions\\Crate.xml"));
    EXPECT_STREQ(RootName(m_document), "object");
    EXPECT_STREQ(m_document.RootElement()->Attribute("mass"), "12");
}

TEST_F(XmlFile, MissingFileSetsTheOpeningError)
{
    EXPECT_FALSE(LoadXmlDocument(m_document, "missing.xml"));
    EXPECT_TRUE(m_document.Error());
    EXPECT_EQ(m_document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_FALSE(LoadXmlDocument(m_document, nullptr));
    EXPECT_EQ(m_document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

TEST_F(XmlFile, EmptyFileGivesFalseWithoutAnError)
{
    m_folder.WriteFile("good.xml", "<a/>");
    m_folder.WriteFile("empty.xml", "");
    ASSERT_TRUE(LoadXmlDocument(m_document, "good.xml"));
    // The failed load leaves an error behind on purpose: the empty file must clear it, although
    // that load also returns false.
    EXPECT_FALSE(LoadXmlDocument(m_document, "missing.xml"));
    ASSERT_TRUE(m_document.Error());

    EXPECT_FALSE(LoadXmlDocument(m_document, "empty.xml"));
    EXPECT_FALSE(m_document.Error());
    EXPECT_EQ(m_document.RootElement(), nullptr);
}

TEST_F(XmlFile, ReloadingReplacesTheEarlierDocument)
{
    m_folder.WriteFile("first.xml", "<first/>");
    m_folder.WriteFile("broken.xml", "<open>");
    ASSERT_TRUE(LoadXmlDocument(m_document, "first.xml"));
    EXPECT_FALSE(LoadXmlDocument(m_document, "broken.xml"));
    EXPECT_TRUE(m_document.Error());
    // What the broken text leaves as root is not fixed here, only that the earlier document is
    // gone.
    EXPECT_STRNE(RootName(m_document), "first");
}

TEST_F(XmlFile, TextEndsAtTheFirstZeroByte)
{
    // The explicit length of 14 keeps the zero byte and the 9 characters after it, which would be
    // a parse error if they were read. In the second file nothing comes before the zero, and
    // unlike a file of length zero this does set an error.
    m_folder.WriteFile("zero.xml", std::string("<a/>\0<unclosed", 14));
    m_folder.WriteFile("leading-zero.xml", std::string("\0<a/>", 5));
    EXPECT_TRUE(LoadXmlDocument(m_document, "zero.xml"));
    EXPECT_STREQ(RootName(m_document), "a");
    EXPECT_FALSE(LoadXmlDocument(m_document, "leading-zero.xml"));
    EXPECT_TRUE(m_document.Error());
}

// The parser recurses once per nesting level: a text with more element starts
// than the bound is refused unparsed, whatever its nesting; one within it parses.
TEST_F(XmlFile, TextsOfTooManyElementsAreRefusedUnparsed)
{
    const auto repeat = [](const std::string& part, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += part;
        return text;
    };
    struct Case
    {
        std::string text;
        bool parsed;
    };
    // The bound is 4096 element starts, and the root counts: 4096 children plus r make 4097 and
    // are refused, while 4095 plus r pass. End tags do not count, nor does a < inside comments or
    // CDATA, so the last text parses despite its 5000 repeats.
    const Case cases[] = {
        {repeat("<a>", 200000) + repeat("</a>", 200000), false},
        {repeat("<_>", 4097) + repeat("</_>", 4097), false},
        {"<r>" + repeat("<b x='1'/>", 4096) + "</r>", false},
        {"<r>" + repeat("<b x='1'/>", 4095) + "</r>", true},
        {repeat("<a>", 4096) + repeat("</a>", 4096), true},
        {"<r>" + repeat("<!-- < a --><![CDATA[<]]>", 5000) + "</r>", true},
    };
    for (const Case& c : cases)
    {
        m_folder.WriteFile("Data/deep.xml", c.text);
        EXPECT_EQ(LoadXmlDocument(m_document, "Data\\deep.xml"), c.parsed) << c.text.size();
        // One document serves all cases, so a text that parses must also clear the error of the
        // refused one before it. The size names the failing case without printing the huge text.
        EXPECT_EQ(m_document.Error(), !c.parsed) << c.text.size();
        if (!c.parsed)
        {
            EXPECT_EQ(m_document.ErrorId(), TiXmlBase::TIXML_ERROR_PARSING_ELEMENT);
        }
    }
}
