/*
 * Serializes small node trees with AnimatedMeshFileBuilder, reads them back through
 * CPAnimatedNodeReader and checks the record tree, the end position and the refusals. The reader
 * does not hand out the vertex animation itself: it records the offset of that block, and
 * CPAnimation loads from there later. Family gives the valid tree that the refusal tests cut short
 * or alter, and Chain gives trees of a chosen depth.
 */
#include "Render/PAnimatedNodeReader.h"
#include "Render/PAnimation.h"
#include "core/PDataFile.h"
#include "tests/render/LoadedBytes.h"
#include "tests/support/AnimatedMeshFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Node = AnimatedMeshFileBuilder::Node;

// Three levels: the root with two frames, then "Barrel" with three and "hatch" with none, then
// "TIP" below the barrel. The third argument of Animated is the x of the first frame, so frame 2
// of the barrel lies at 10 + 2 = 12. Mixed-case names are deliberate input for the lower-case
// check.
Node Family()
{
    Node root = AnimatedMeshFileBuilder::Animated("Turret", 2);
    root.placement = {D3DXVECTOR3(1, 2, 3), D3DXQUATERNION(0, 0, 0.6f, 0.8f)};
    root.body = {4, 5, 6, 7};
    root.ownBox.size1 = 2;
    root.ownBox.size2 = 4;
    root.ownBox.size3 = 6;
    root.ownBox.mass = 1;
    CPMeshGeometry box;
    box.size1 = 1;
    box.position = D3DXVECTOR3(0, 0, 5);
    root.geometries = {box, box};
    Node barrel = AnimatedMeshFileBuilder::Animated("Barrel", 3, 10);
    barrel.children = {AnimatedMeshFileBuilder::Animated("TIP", 1, 20)};
    root.children = {barrel, AnimatedMeshFileBuilder::Animated("hatch", 0)};
    return root;
}

// Builds from the innermost node outwards, wrapping the tree in one more parent per pass. Chain(3)
// makes two passes and gives three nested nodes; 1 gives a single node.
Node Chain(int levels)
{
    Node node = AnimatedMeshFileBuilder::Animated("level", 1);
    for (int i = 1; i < levels; ++i)
    {
        Node parent = AnimatedMeshFileBuilder::Animated("level", 1);
        parent.children = {std::move(node)};
        node = std::move(parent);
    }
    return node;
}

// The reader works on a pointer into the string. A temporary passed as the argument lives until
// the call has returned, so the pointer stays valid for the whole read.
bool ReadBytes(const std::string& bytes, CPAnimatedNodeRecord& record)
{
    CPAnimatedNodeReader reader(
        CPMeshRecordReader(bytes.data(), static_cast<int>(bytes.size()), 0));
    return reader.Read(record);
}

// Where the vertex-animation block of a record starts: after the name and the
// placement, body and own-box records.
constexpr int kBlockOffset = 260 + 28 + 52 + 52;

} // namespace

TEST(AnimatedNodeReaderTest, ReadsEveryRecordOfANodeAndItsChildren)
{
    const std::string bytes = AnimatedMeshFileBuilder::RecordBytes(Family());
    CPAnimatedNodeRecord record;
    CPAnimatedNodeReader reader(
        CPMeshRecordReader(bytes.data(), static_cast<int>(bytes.size()), 0));
    ASSERT_TRUE(reader.Read(record));

    // Ending exactly at the size shows that no record was skipped or left over, children included.
    EXPECT_EQ(reader.GetPosition(), static_cast<int>(bytes.size()));
    // The builder was given "Turret"; the reader returns names in lower case.
    EXPECT_EQ(record.name, "turret");
    EXPECT_EQ(record.placement.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(record.body.size2, 5);
    EXPECT_EQ(record.body.mass, 7);
    EXPECT_EQ(record.ownBox.size3, 6);
    EXPECT_EQ(record.ownBox.mass, 1);
    EXPECT_EQ(record.animationOffset, kBlockOffset);
    ASSERT_EQ(record.geometries.size(), 2u);
    EXPECT_EQ(record.geometries[1].position, D3DXVECTOR3(0, 0, 5));
    ASSERT_EQ(record.children.size(), 2u);
    EXPECT_EQ(record.children[0].name, "barrel");
    ASSERT_EQ(record.children[0].children.size(), 1u);
    EXPECT_EQ(record.children[0].children[0].name, "tip");
    EXPECT_EQ(record.children[1].name, "hatch");
}

TEST(AnimatedNodeReaderTest, KeepsWhereEachBlockStartsSoTheAnimationReadsItFromThere)
{
    TempFolder folder;
    const auto file = LoadedBytes(folder, AnimatedMeshFileBuilder::RecordBytes(Family()));
    CPAnimatedNodeReader reader(*file);
    CPAnimatedNodeRecord record;
    ASSERT_TRUE(reader.Read(record));
    // Reading the records leaves the file's own position untouched, which is why the test has to
    // skip to the block before loading the animation.
    EXPECT_EQ(file->GetPosition(), 0);

    const CPAnimatedNodeRecord& barrel = record.children[0];
    CPMeshRecordReader::SkipTo(*file, barrel.animationOffset);
    CPAnimation animation("barrel");
    animation.Load(*file);
    ASSERT_EQ(animation.GetFrameCount(), 3);
    EXPECT_EQ(animation.GetFrame(2)->vertices[0].position, D3DXVECTOR3(12, 0, 0));
    // The block ends where the geometry count (0) and child count (1) follow.
    EXPECT_EQ(file->ReadInt(), 0);
    EXPECT_EQ(file->ReadInt(), 1);
}

TEST(AnimatedNodeReaderTest, ReadsTheRootOfAFurtherFileWithoutItsName)
{
    const std::string bytes = AnimatedMeshFileBuilder::RecordBytesWithoutName(Family());
    CPAnimatedNodeRecord record;
    CPAnimatedNodeReader reader(
        CPMeshRecordReader(bytes.data(), static_cast<int>(bytes.size()), 0));
    ASSERT_TRUE(reader.ReadWithoutName(record));
    EXPECT_EQ(record.name, "");
    // Offsets count from the start of the data, so dropping the 260 bytes of the name moves the
    // block from 392 to 132.
    EXPECT_EQ(record.animationOffset, kBlockOffset - 260);
    EXPECT_EQ(record.children.size(), 2u);
    EXPECT_EQ(reader.GetPosition(), static_cast<int>(bytes.size()));
}

TEST(AnimatedNodeReaderTest, RefusesTheRecordCutShortAtEveryLength)
{
    const std::string bytes = AnimatedMeshFileBuilder::RecordBytes(Family());
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        CPAnimatedNodeRecord record;
        // A value left from earlier use must not survive a failed read: the record has to come
        // back empty, not half filled.
        record.name = "stale";
        EXPECT_FALSE(ReadBytes(bytes.substr(0, length), record)) << "length " << length;
        EXPECT_TRUE(record.name.empty() && record.children.empty()) << "length " << length;
    }
}

TEST(AnimatedNodeReaderTest, RefusesCountsTheFileCannotHold)
{
    // The large counts also guard the size arithmetic: 0x10000000 items of 16 bytes would be 2^32
    // bytes, which wraps to 0 in 32 bits. The last case sits two levels down, so its failure has
    // to travel up through both parents.
    const std::vector<std::pair<const char*, std::function<void(Node&)>>> cases = {
        {"frames", [](Node& n) { n.forced.frames = 0x10000000; }},
        {"frames negative", [](Node& n) { n.forced.frames = -1; }},
        {"frame vertices", [](Node& n) { n.frames[0].vertices.resize(0); }},
        {"geometries", [](Node& n) { n.forced.geometries = 0x7FFFFFFF; }},
        {"geometries negative", [](Node& n) { n.forced.geometries = -2; }},
        {"children", [](Node& n) { n.forced.children = 1000; }},
        {"grandchild's frames", [](Node& n) { n.children[0].children[0].forced.frames = 99999; }},
    };
    for (const auto& [name, change] : cases)
    {
        // A fresh tree for each case keeps one change from hiding behind another.
        Node node = Family();
        change(node);
        CPAnimatedNodeRecord record;
        EXPECT_FALSE(ReadBytes(AnimatedMeshFileBuilder::RecordBytes(node), record)) << name;
    }
}

TEST(AnimatedNodeReaderTest, RefusesAFrameIndexOutsideItsFramesVertices)
{
    Node node = AnimatedMeshFileBuilder::Animated("mesh", 2);
    // Index 3 is one past the last of three vertices, while the order 2, 1, 0 below stays in range
    // and is accepted.
    node.frames[1].indices = {0, 1, 3};
    CPAnimatedNodeRecord record;
    EXPECT_FALSE(ReadBytes(AnimatedMeshFileBuilder::RecordBytes(node), record));
    node.frames[1].indices = {2, 1, 0};
    EXPECT_TRUE(ReadBytes(AnimatedMeshFileBuilder::RecordBytes(node), record));
}

TEST(AnimatedNodeReaderTest, ReadsNestingUpToTheDepthLimitAndRefusesDeeper)
{
    // The root is at depth 0, so kMaxDepth + 1 levels put the innermost node exactly at the limit
    // and one more level exceeds it.
    CPAnimatedNodeRecord record;
    EXPECT_TRUE(ReadBytes(
        AnimatedMeshFileBuilder::RecordBytes(Chain(CPAnimatedNodeReader::kMaxDepth + 1)), record));
    EXPECT_FALSE(ReadBytes(
        AnimatedMeshFileBuilder::RecordBytes(Chain(CPAnimatedNodeReader::kMaxDepth + 2)), record));
}

TEST(AnimatedNodeReaderTest, ReadsTheWholeFileTheBuilderWrites)
{
    const std::string bytes = AnimatedMeshFileBuilder(Family()).Bytes();
    CPMeshRecordReader header(bytes.data(), static_cast<int>(bytes.size()), 0);
    // Two integers, 8 bytes, precede the root record. The reader continues from the position of
    // the header reader, and offsets still count from the start of the file: 8 + 392 = 400.
    header.ReadInt();
    header.ReadInt();
    CPAnimatedNodeReader reader(header);
    CPAnimatedNodeRecord record;
    ASSERT_TRUE(reader.Read(record));
    EXPECT_EQ(record.animationOffset, 8 + kBlockOffset);
}
