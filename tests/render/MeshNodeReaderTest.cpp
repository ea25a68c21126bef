/*
 * Feeds mesh node records built in memory to CPMeshNodeReader and checks what it fills in, where
 * it stops and what it refuses. Most tests describe a tree of Node values, let MeshFileBuilder
 * turn it into bytes and pass these to the fixture's Read, which loads them as a file. The variant
 * under test is the test parameter, and both the builder and the reader take it from there, so
 * written and expected layouts agree. Two tests at the end exercise CPMeshRecordReader, the byte
 * cursor that the node reader can also be built on directly.
 */
#include "Render/PMeshNodeReader.h"
#include "tests/render/LoadedBytes.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Node = MeshFileBuilder::Node;
using Variant = MeshFileBuilder::Variant;

// Handed to each reader as its vertex colour. The vertices read must carry it as diffuse, whatever
// colour the built node had.
constexpr D3DCOLOR kColour = 0xFF112233;

// The builder and the reader each have a Variant enum of their own; this keeps the two in step. A
// builder variant other than kP3d is read as plain, so a third variant would need a case here.
CPMeshNodeReader::Variant ReaderVariant(Variant variant)
{
    return variant == Variant::kP3d ? CPMeshNodeReader::Variant::kP3d
                                    : CPMeshNodeReader::Variant::kPlain;
}

// The test parameter is the builder's Variant. RecordBytes writes with it and Read reads with it,
// so a test body need not name the variant unless its expectations differ.
class MeshNodeReaderTest : public ::testing::TestWithParam<Variant>
{
protected:
    // Reads one record from `bytes`; the position the reader ended at goes to
    // `end`.
    bool Read(const std::string& bytes, CPMeshNodeRecord& record, int* end = nullptr)
    {
        const auto file = LoadedBytes(folder, bytes);
        CPMeshNodeReader reader(*file, ReaderVariant(GetParam()), kColour);
        const bool read = reader.Read(record);
        // Set after a failed read too, so the position says something about a whole record only
        // once the result was checked.
        if (end != nullptr)
            *end = reader.GetPosition();
        // The reader advances a position of its own. Code that goes on reading from the file
        // afterwards has to move the file itself.
        EXPECT_EQ(file->GetPosition(), 0) << "the reader leaves the file's position alone";
        return read;
    }
    std::string RecordBytes(const Node& node) const
    {
        return MeshFileBuilder(GetParam()).NodeBytes(node);
    }

    TempFolder folder;
};

// A three-level tree: "Body" holds "Wheel" and "door", and "Wheel" holds "HUB". The names mix
// cases to show that they are read in lower case, and the numbers 10, 20 and 30 set the triangles
// apart. Part boxes and geometries are both filled in although a record carries just one of the
// two, so each variant can be checked for leaving the other empty. Both quaternions have unit
// length, as 0.6 and 0.8 squared add up to 1.
Node Family()
{
    Node root = MeshFileBuilder::Triangle("Body");
    root.placement = {D3DXVECTOR3(1, 2, 3), D3DXQUATERNION(0, 0, 0.6f, 0.8f)};
    root.body = {4, 5, 6, 7};
    root.partBoxes = {{D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)}};
    CPMeshGeometry cylinder;
    cylinder.kind = CPMeshGeometry::kCylinder;
    cylinder.size1 = 1.5f;
    cylinder.size2 = 2.5f;
    cylinder.size3 = 3.5f;
    cylinder.position = D3DXVECTOR3(-1, -2, -3);
    cylinder.rotation = D3DXQUATERNION(0.6f, 0, 0, 0.8f);
    cylinder.radius = 0.75f;
    cylinder.mass = 12;
    root.geometries = {cylinder};
    Node wheel = MeshFileBuilder::Triangle("Wheel", 10);
    wheel.children = {MeshFileBuilder::Triangle("HUB", 20)};
    root.children = {wheel, MeshFileBuilder::Triangle("door", 30)};
    return root;
}

// A chain of `levels` nodes, each the only child of the one before.
Node Chain(int levels)
{
    Node node = MeshFileBuilder::Triangle("level");
    // Builds from the innermost node outwards: each round wraps the chain so far in a new parent.
    // For 3 levels the loop runs twice around the first node. A count below 1 still gives one
    // node.
    for (int i = 1; i < levels; ++i)
    {
        Node parent = MeshFileBuilder::Triangle("level");
        parent.children = {std::move(node)};
        node = std::move(parent);
    }
    return node;
}

// Compares diffuse with kColour instead of the expected vertex, because the reader puts in the
// colour it was given. The other fields must come back exactly, without tolerance.
void ExpectVertex(const CPRenderVertex& actual, const CPRenderVertex& expected)
{
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_EQ(actual.normal, expected.normal);
    EXPECT_EQ(actual.diffuse, kColour);
    EXPECT_EQ(actual.specular, expected.specular);
    EXPECT_EQ(actual.texture0, expected.texture0);
    EXPECT_EQ(actual.texture1, expected.texture1);
}

} // namespace

TEST_P(MeshNodeReaderTest, ReadsEveryFieldOfANodeAndItsChildrenInFileOrder)
{
    const Node node = Family();
    const std::string bytes = RecordBytes(node);
    CPMeshNodeRecord record;
    int end = 0;
    // The four extra bytes show that the reader stops where the record ends and does not need the
    // file to end there too.
    ASSERT_TRUE(Read(bytes + "tail", record, &end));

    EXPECT_EQ(end, static_cast<int>(bytes.size()));
    EXPECT_EQ(record.name, "body");
    ASSERT_EQ(record.vertices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectVertex(record.vertices[i], node.vertices[i]);
    EXPECT_EQ(record.indices, (std::vector<CPRenderIndex>{0, 1, 2}));
    ASSERT_EQ(record.children.size(), 2u);
    EXPECT_EQ(record.children[0].name, "wheel");
    // The first corner of "Wheel" lies at x = 10, the number passed to Triangle, so the child's
    // own vertices were read and not the root's again.
    EXPECT_EQ(record.children[0].vertices[0].position, D3DXVECTOR3(10, 0, 0));
    ASSERT_EQ(record.children[0].children.size(), 1u);
    EXPECT_EQ(record.children[0].children[0].name, "hub");
    EXPECT_EQ(record.children[1].name, "door");
}

// Family fills in the data of both variants; the reader must return the part its variant carries
// and leave the other list empty. Placement and body are checked for kP3d only.
TEST_P(MeshNodeReaderTest, ReadsTheRecordsOfItsVariantOnly)
{
    CPMeshNodeRecord record;
    ASSERT_TRUE(Read(RecordBytes(Family()), record));
    if (GetParam() == Variant::kPlain)
    {
        ASSERT_EQ(record.partBoxes.size(), 1u);
        EXPECT_EQ(record.partBoxes[0].centre, D3DXVECTOR3(1, 2, 3));
        EXPECT_EQ(record.partBoxes[0].halfExtents, D3DXVECTOR3(4, 5, 6));
        EXPECT_TRUE(record.geometries.empty());
        // The remaining checks concern data that a plain record does not carry.
        return;
    }
    EXPECT_TRUE(record.partBoxes.empty());
    EXPECT_EQ(record.placement.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(record.placement.rotation, D3DXQUATERNION(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(record.body.size1, 4);
    EXPECT_EQ(record.body.size2, 5);
    EXPECT_EQ(record.body.size3, 6);
    EXPECT_EQ(record.body.mass, 7);
    ASSERT_EQ(record.geometries.size(), 1u);
    const CPMeshGeometry& cylinder = record.geometries[0];
    EXPECT_EQ(cylinder.kind, CPMeshGeometry::kCylinder);
    EXPECT_EQ(cylinder.size1, 1.5f);
    EXPECT_EQ(cylinder.size2, 2.5f);
    EXPECT_EQ(cylinder.size3, 3.5f);
    EXPECT_EQ(cylinder.position, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(cylinder.rotation, D3DXQUATERNION(0.6f, 0, 0, 0.8f));
    EXPECT_EQ(cylinder.radius, 0.75f);
    EXPECT_EQ(cylinder.mass, 12);
}

TEST_P(MeshNodeReaderTest, ReadsFromTheFilesReadPosition)
{
    const std::string record = RecordBytes(MeshFileBuilder::Triangle("second"));
    const auto file = LoadedBytes(folder, "skip" + record);
    // Consumes the four bytes of "skip", so the file stands at 4 when the reader is built. The
    // reader has to take its start from there and not from the beginning of the file.
    file->ReadInt();
    CPMeshNodeReader reader(*file, ReaderVariant(GetParam()), kColour);
    CPMeshNodeRecord node;
    ASSERT_TRUE(reader.Read(node));
    EXPECT_EQ(node.name, "second");
    // The position counts from the start of the file, not of the record: it ends at the file's
    // length, which includes the four skipped bytes.
    EXPECT_EQ(reader.GetPosition(), file->GetLength());
}

// Tries each prefix from zero bytes to one byte short, so a cut falls inside every field and
// between any two of them. The readers work on the bytes in memory, which saves loading a file per
// length.
TEST_P(MeshNodeReaderTest, RefusesTheRecordCutShortAtEveryLength)
{
    const std::string bytes = RecordBytes(Family());
    for (int length = 0; length < static_cast<int>(bytes.size()); ++length)
    {
        CPMeshNodeReader reader(CPMeshRecordReader(bytes.data(), length, 0),
                                ReaderVariant(GetParam()), kColour);
        CPMeshNodeRecord record;
        // A leftover value in the caller's record: a refused read must clear it, so that no caller
        // can mistake old or half-read data for a result.
        record.name = "stale";
        EXPECT_FALSE(reader.Read(record)) << "length " << length;
        EXPECT_TRUE(record.name.empty() && record.children.empty()) << "length " << length;
    }
    // The same bytes at full length are accepted, which shows that the refusals above came from
    // the cut alone.
    CPMeshNodeReader whole(CPMeshRecordReader(bytes.data(), static_cast<int>(bytes.size()), 0),
                           ReaderVariant(GetParam()), kColour);
    CPMeshNodeRecord record;
    EXPECT_TRUE(whole.Read(record));
}

// Each case overrides one stored count while the data behind it stays the same. Negative counts
// must not pass as small, and large ones must not pass because a size calculation wrapped:
// 0x40000000 times an element size divisible by four is a multiple of 2^32, which is zero in 32
// bits. The last case alters the first child and not the root, so nested records must be checked
// as well.
TEST_P(MeshNodeReaderTest, RefusesCountsTheFileCannotHold)
{
    const std::vector<std::pair<const char*, std::function<void(Node&)>>> cases = {
        {"vertices", [](Node& n) { n.forced.vertices = 0x01000000; }},
        {"vertices negative", [](Node& n) { n.forced.vertices = -1; }},
        {"vertices huge", [](Node& n) { n.forced.vertices = 0x7FFFFFFF; }},
        {"indices", [](Node& n) { n.forced.indices = 0x10000000; }},
        {"indices negative", [](Node& n) { n.forced.indices = -3; }},
        {"part boxes", [](Node& n) { n.forced.partBoxes = 0x40000000; }},
        {"geometries", [](Node& n) { n.forced.geometries = 0x40000000; }},
        {"children", [](Node& n) { n.forced.children = 1000; }},
        {"children negative", [](Node& n) { n.forced.children = -1; }},
        {"grandchild's children", [](Node& n) { n.children[0].forced.children = 0x7FFFFFFF; }},
    };
    for (const auto& [name, change] : cases)
    {
        Node node = Family();
        change(node);
        // A forced count of a section that this variant does not write changes nothing in the
        // bytes. The record would be read successfully and the expectation below would fail.
        if (GetParam() == Variant::kPlain && node.forced.geometries)
            continue; // not part of a plain record
        if (GetParam() == Variant::kP3d && node.forced.partBoxes)
            continue; // not part of a "p3d" record
        CPMeshNodeRecord record;
        // The 64 zero bytes give a reader that trusts the count something to read past the record,
        // so the refusal cannot rest on the data ending right there.
        EXPECT_FALSE(Read(RecordBytes(node) + std::string(64, '\0'), record)) << name;
    }
}

// With three vertices the valid indices are 0 to 2, so a single 3 in the last place refuses the
// whole record.
TEST_P(MeshNodeReaderTest, RefusesAnIndexOutsideTheNodesVertices)
{
    Node node = MeshFileBuilder::Triangle("mesh");
    node.indices = {0, 1, 2, 2, 1, 3};
    CPMeshNodeRecord record;
    EXPECT_FALSE(Read(RecordBytes(node), record));

    // Without vertices no index is valid, not even 0.
    node.vertices.clear();
    node.indices = {0};
    EXPECT_FALSE(Read(RecordBytes(node), record));

    node = MeshFileBuilder::Triangle("mesh");
    // Only the range counts: a triangle that uses one corner three times is accepted.
    node.indices = {2, 2, 2};
    EXPECT_TRUE(Read(RecordBytes(node), record));
}

// Of 300 letters, the 260 that fit the name field come back, in lower case. No zero byte ends
// them, so the reader must stop at the field's width. The three indices show that it then went on
// at the right place.
TEST_P(MeshNodeReaderTest, TakesANameThatFillsItsFieldWithoutATerminator)
{
    Node node = MeshFileBuilder::Triangle(std::string(300, 'N'));
    CPMeshNodeRecord record;
    ASSERT_TRUE(Read(RecordBytes(node), record));
    EXPECT_EQ(record.name, std::string(260, 'n'));
    EXPECT_EQ(record.indices.size(), 3u);
}

// The root counts as depth 0, so kMaxDepth + 1 levels are still accepted and one more is refused.
// The limit keeps a deeply nested file from driving the reader down without bound.
TEST_P(MeshNodeReaderTest, ReadsNestingUpToTheDepthLimitAndRefusesDeeper)
{
    CPMeshNodeRecord record;
    ASSERT_TRUE(Read(RecordBytes(Chain(CPMeshNodeReader::kMaxDepth + 1)), record));
    int levels = 1;
    // Follows the first child down to the leaf. The count starts at 1 for the root, so it gives
    // levels and not steps.
    for (const CPMeshNodeRecord* node = &record; !node->children.empty(); node = &node->children[0])
        ++levels;
    EXPECT_EQ(levels, CPMeshNodeReader::kMaxDepth + 1);

    EXPECT_FALSE(Read(RecordBytes(Chain(CPMeshNodeReader::kMaxDepth + 2)), record));
}

// Zero vertices and zero indices are a valid record, for instance for a node that only carries a
// name. Empty lists must not be treated as a failed read.
TEST_P(MeshNodeReaderTest, ReadsANodeWithoutGeometry)
{
    Node node;
    node.name = "dummy";
    CPMeshNodeRecord record;
    ASSERT_TRUE(Read(RecordBytes(node), record));
    EXPECT_EQ(record.name, "dummy");
    EXPECT_TRUE(record.vertices.empty());
    EXPECT_TRUE(record.indices.empty());
}

// Runs each TEST_P once per variant. The names returned here become part of the test names, so
// they must differ from each other and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Variants, MeshNodeReaderTest,
                         ::testing::Values(Variant::kPlain, Variant::kP3d),
                         [](const auto& info)
                         { return info.param == Variant::kP3d ? "P3d" : "Plain"; });

// SkipTo takes a target position in the file, not a distance. From 9000, a target of 100 lies
// behind and changes nothing, and a target of 1 << 30 stops at the length of 10000.
TEST(MeshRecordReaderTest, SkipToMovesTheFileForwardOnlyAndStopsAtItsEnd)
{
    TempFolder folder;
    const auto file = LoadedBytes(folder, std::string(10000, 'x'));
    CPMeshRecordReader::SkipTo(*file, 9000);
    EXPECT_EQ(file->GetPosition(), 9000);
    CPMeshRecordReader::SkipTo(*file, 100);
    EXPECT_EQ(file->GetPosition(), 9000);
    CPMeshRecordReader::SkipTo(*file, 1 << 30);
    EXPECT_EQ(file->GetPosition(), 10000);
}

// The first name is a little-endian length of 3 and its letters. The second claims 5 letters with
// a single one left, so it comes back empty and marks the reader as failed.
TEST(MeshRecordReaderTest, ReadsALengthPrefixedNameWithinTheBytesLeft)
{
    // The length of 12 is passed explicitly, as the data contains zero bytes: 4 + 3 for the first
    // name, 4 + 1 for the second.
    CPMeshRecordReader named("\x03\0\0\0AbC\x05\0\0\0x", 12, 0);
    EXPECT_EQ(named.ReadLengthPrefixedName(), "abc");
    EXPECT_FALSE(named.Failed());
    EXPECT_EQ(named.ReadLengthPrefixedName(), "");
    EXPECT_TRUE(named.Failed());
    // After a failure a read gives 0, which is also a valid value, so callers have to ask Failed
    // before they rely on it.
    EXPECT_EQ(named.ReadInt(), 0);
}
