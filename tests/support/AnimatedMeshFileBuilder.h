#pragma once
// Writes vertex-animation mesh files ("anim" entries of scene descriptions)
// from nodes described in code: two leading integers, then the root node
// record with its children. Each node holds its placement, body, own box,
// vertex-animation frames, geometries and children. Counts can be forced to
// any value; Truncated cuts the file short.

#include "Render/MeshFileRecords.h"
#include "core/PRenderVertex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LittleEndianBytes;

class AnimatedMeshFileBuilder
{
public:
    struct Frame
    {
        std::vector<CPRenderVertex> vertices;
        std::vector<std::uint16_t> indices;
    };

    // Values written instead of the real counts.
    struct ForcedCounts
    {
        std::optional<std::int32_t> frames;
        std::optional<std::int32_t> geometries;
        std::optional<std::int32_t> children;
    };

    struct Node
    {
        std::string name;
        CPMeshPlacement placement;
        CPMeshBody body;
        CPMeshGeometry ownBox;
        float frameStep = 2400.0f; // in 1/2400 s: one second per frame
        std::vector<Frame> frames;
        std::vector<CPMeshGeometry> geometries;
        std::vector<Node> children;
        ForcedCounts forced;
    };

    explicit AnimatedMeshFileBuilder(Node root) : m_root(std::move(root)) {}

    // The whole file: two integers and the root record.
    std::string Bytes() const;
    std::string Truncated(std::size_t length) const { return Bytes().substr(0, length); }
    // One node record alone, children included; without its name for the
    // root of a further file whose name was read already.
    static std::string RecordBytes(const Node& node);
    static std::string RecordBytesWithoutName(const Node& node);

    // A frame holding one triangle whose corners are offset by `offset`.
    static Frame Triangle(float offset);
    // A node named `name` with `frameCount` one-triangle frames, frame i
    // offset by `offset` + i.
    static Node Animated(const std::string& name, int frameCount, float offset = 0.0f);

private:
    static void WriteNode(LittleEndianBytes& out, const Node& node);
    static void WriteFields(LittleEndianBytes& out, const Node& node);

    Node m_root;
};
