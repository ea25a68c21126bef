#include "core/XmlFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class XmlFile : public testing::Test
{
protected:
    XmlFile() { g_PackArchives().clear(); }
    ~XmlFile() override { g_PackArchives().clear(); }

    TempFolder m_folder;
    TiXmlDocument m_document;
};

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
    EXPECT_STRNE(RootName(m_document), "first");
}

TEST_F(XmlFile, TextEndsAtTheFirstZeroByte)
{
    m_folder.WriteFile("zero.xml", std::string("<a/>\0<unclosed", 14));
    m_folder.WriteFile("leading-zero.xml", std::string("\0<a/>", 5));
    EXPECT_TRUE(LoadXmlDocument(m_document, "zero.xml"));
    EXPECT_STREQ(RootName(m_document), "a");
    EXPECT_FALSE(LoadXmlDocument(m_document, "leading-zero.xml"));
    EXPECT_TRUE(m_document.Error());
}
