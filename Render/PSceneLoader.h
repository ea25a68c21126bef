#pragma once
// The scene-description loader, one instance reached through g_SceneLoader.
// Its vertex colour goes into the diffuse colour of every vertex that the
// mesh and animation readers load.

#include "core/PRefPtr.h"
#include "platform/d3d9/D3DTypes.h"

#include <string>
#include <unordered_map>

class CPDataFile;
class CPGameObject;
class CPPartAnimation;

class CPSceneLoader
{
public:
    D3DCOLOR GetVertexColour() const { return m_vertexColour; }
    void SetVertexColour(D3DCOLOR colour) { m_vertexColour = colour; }

    // ---- Mesh, node-block and part-animation files (PSceneLoaderMeshFiles.cpp)
    // One object section of a scene description (key to value, lower case)
    // and the sections of one description by object name.
    using Section = std::unordered_map<std::string, std::string>;
    using SectionMap = std::unordered_map<std::string, Section>;
    // Part animations of one file by track name.
    using PartAnimationMap = std::unordered_map<std::string, CPRefPtrT<CPPartAnimation>>;

    // Each node reader reads one node record and its children from the file's
    // read position, applies to every object made the section named after it
    // (made empty when missing) and returns the node's object; empty when the
    // record is cut short or invalid, with the read position left where the
    // bad record began or at the end.
    CPRefPtrT<CPGameObject> LoadMeshNode(CPDataFile& file, SectionMap& sections, int materialBase);
    CPRefPtrT<CPGameObject> LoadP3dNode(CPDataFile& file, SectionMap& sections, int materialBase);
    CPRefPtrT<CPGameObject> LoadAnimatedNode(CPDataFile& file, SectionMap& sections,
                                             int materialBase, const std::string& animationName);
    // Reads one animated node record of a further file (its name already
    // skipped) into the tree of `target`: each node's vertex animation is
    // added under `animationName` to the object of the same name. False when
    // the record is cut short or invalid.
    bool AddAnimationNode(CPGameObject& target, CPDataFile& file, SectionMap& sections,
                          int materialBase, const std::string& animationName);
    // Reads "Data\Animations\<fileName>" into `animations`, replacing tracks
    // of the same name. False, with the map unchanged, when the file cannot be
    // loaded or is invalid.
    bool LoadAnimations(const std::string& fileName, PartAnimationMap& animations);
    // ---- end of mesh-file readers

private:
    D3DCOLOR m_vertexColour = 0xFFFFFFFF;
};
