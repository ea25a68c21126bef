#pragma once
// The scene-description loader, one instance reached through g_SceneLoader.
// It reads a scene description (".rdf" in "Data\Meshes") and builds its
// game-object tree: the geometry named by the type line (a mesh file, "anim"
// vertex-animation files or "empty"), then sprites, lights, particle systems,
// levels of detail, line key points and the root's XML description. Object
// sections are applied to the objects by ApplyDescription.
//
// Its vertex colour goes into the diffuse colour of every vertex that the
// mesh and animation readers load.

#include "Render/MeshFileRecords.h"
#include "core/PRefPtr.h"
#include "platform/d3d9/D3DTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CPDataFile;
class CPGameObject;
class CPPartAnimation;

class CPSceneDescription;

// The name of the "anim" mesh file being read; the animated-node readers name
// vertex-animation resources after it.
extern std::string g_CurrentMeshFile;

class CPSceneLoader
{
public:
    static constexpr const char* kMeshFolder = "Data\\Meshes";
    static constexpr const char* kFallbackFile = "wrong.rdf";
    // Loads nested through "lod" entries deeper than this load nothing.
    static constexpr std::size_t kMaxNestedLoads = 16;
    // Descriptions read by one LoadObject call, nested ones included; later
    // "lod" entries load nothing.
    static constexpr std::size_t kMaxLoadsPerCall = 256;

    D3DCOLOR GetVertexColour() const { return m_vertexColour; }
    void SetVertexColour(D3DCOLOR colour) { m_vertexColour = colour; }

    // ---- Mesh, node-block and part-animation files (PSceneLoaderMeshFiles.cpp)
    // One object section of a scene description (key to value, lower case)
    // and the sections of one description by object name.
    using Section = std::unordered_map<std::string, std::string>;
    using SectionMap = std::unordered_map<std::string, Section>;
    // Part animations of one file by track name.
    using PartAnimationMap = std::unordered_map<std::string, CPRefPtrT<CPPartAnimation>>;
    // The tracks of one part-animation file by name.
    using TrackMap = std::unordered_map<std::string, CPPartAnimationTrack>;

    // Each node reader reads one node record and its children from the file's
    // read position, applies to every object made the section named after it
    // (made empty when missing) and returns the node's object. The whole
    // record is read before any object is made: a record that is cut short,
    // holds a count its file cannot hold, names a vertex it does not have or
    // nests too deep makes nothing, gives empty (false) and moves the read
    // position to the end of the file.
    CPRefPtrT<CPGameObject> LoadMeshNode(CPDataFile& file, SectionMap& sections, int materialBase);
    CPRefPtrT<CPGameObject> LoadP3dNode(CPDataFile& file, SectionMap& sections, int materialBase);
    CPRefPtrT<CPGameObject> LoadAnimatedNode(CPDataFile& file, SectionMap& sections,
                                             int materialBase, const std::string& animationName);
    // Reads one animated node record of a further file (its name already
    // skipped) into the tree of `target`: each node's vertex animation is
    // added under `animationName` to the object it belongs to (a child record
    // to the direct child of the same name, regardless of case; records that
    // match no object add nothing). No section is applied.
    bool AddAnimationNode(CPGameObject& target, CPDataFile& file, SectionMap& sections,
                          int materialBase, const std::string& animationName);
    // Reads "Data\Animations\<fileName>" into `animations`: a new part
    // animation per track, under the track's name (replacing an entry of that
    // name; of tracks of the same name in the file the last one counts).
    // False, with the map unchanged, when the file cannot be loaded or is
    // invalid.
    bool LoadAnimations(const std::string& fileName, PartAnimationMap& animations);
    // ---- end of mesh-file readers

    // Builds the tree of "Data\Meshes\<name>" (extension included). A
    // description that cannot be loaded gives the tree of "wrong.rdf" (same
    // material base), or empty when that is missing too. `materialBase` is
    // added to every object's "type" to make its material id. A "lod" entry
    // that names a description being loaded (itself, an outer one or, through
    // the fallback, "wrong.rdf"; in any case, with either slash, "." or
    // "folder\.." in its name) is left out, and so is any beyond
    // kMaxLoadsPerCall, so descriptions never load each other without end.
    CPRefPtrT<CPGameObject> LoadObject(const std::string& name, int materialBase);

    // Applies one object section: material, shadow and flame materials,
    // flags, parameters, receiver, vertex effects, shared static geometry
    // and part animations. Looking up "effectfile", "texturefile1" and "type"
    // adds them, empty, when missing.
    void ApplyDescription(CPGameObject& object, Section& section, int materialBase);

    // While set, ApplyDescription adds the object's shadow texture and effect
    // when both files exist. Every load clears it when it ends.
    void SetShadowTextureFlag(bool set) { m_shadowTextures = set; }
    bool GetShadowTextureFlag() const { return m_shadowTextures; }
    const std::string& GetShadowFolder() const { return m_shadowFolder; }
    const std::string& GetShadowTextureSuffix() const { return m_shadowTextureSuffix; }
    const std::string& GetShadowEffectSuffix() const { return m_shadowEffectSuffix; }

    // The lower-cased mesh file of the mesh-file load under way; it names the
    // shared static buffers of its nodes.
    const std::string& GetCurrentMeshFile() const { return m_currentMeshFile; }

private:
    struct LoadScope;
    // How a sprite entry is made: kept static, given a box, given a direction.
    struct SpriteForm
    {
        bool isStatic;
        bool withBox;
        bool withDirection;
    };

    // `refused` is set when the description (or its fallback) is being loaded
    // already or the nesting is too deep.
    CPRefPtrT<CPGameObject> LoadNested(const std::string& name, int materialBase, bool& refused);
    CPRefPtrT<CPGameObject> LoadFallback(int materialBase, bool& refused);
    bool Refuses(const std::string& name, bool& refused) const;
    CPRefPtrT<CPGameObject> LoadFromFile(CPDataFile& file, const std::string& name,
                                         int materialBase);
    bool IsBeingLoaded(const std::string& name) const;
    CPRefPtrT<CPGameObject> BuildScene(CPSceneDescription& scene, const std::string& name,
                                       int materialBase);
    void TakeShadowTextures(const std::string& value);

    CPRefPtrT<CPGameObject> LoadAnimBranch(CPSceneDescription& scene, const std::string& name,
                                           int materialBase);
    void ReadAnimFile(CPDataFile& file, CPSceneDescription& scene, CPRefPtrT<CPGameObject>& root,
                      const std::string& animationName, const std::string& name, int materialBase);
    CPRefPtrT<CPGameObject> LoadEmptyBranch(CPSceneDescription& scene, int materialBase);
    CPRefPtrT<CPGameObject> LoadMeshBranch(CPSceneDescription& scene, const std::string& name,
                                           int materialBase);
    CPRefPtrT<CPGameObject> ReadMeshNodes(CPDataFile& file, CPSceneDescription& scene,
                                          const std::string& name, int materialBase);
    CPRefPtrT<CPGameObject> ReadMeshNode(CPDataFile& file, CPSceneDescription& scene,
                                         int materialBase, bool p3d);
    static void AddLineKeyPoints(const CPSceneDescription& scene, CPGameObject& root);

    // Entries of the scene's lists, each added to `root`.
    void AddLods(const CPSceneDescription& scene, CPGameObject& root, int materialBase);
    void AddShortSprites(CPSceneDescription& scene, CPGameObject& root, int materialBase);
    void AddLongSprites(CPSceneDescription& scene, CPGameObject& root, int materialBase,
                        bool emptyType);
    CPRefPtrT<CPGameObject> MakeSprite(const std::vector<std::string>& fields,
                                       CPSceneDescription& scene, int materialBase,
                                       SpriteForm form);
    static void AddLights(const CPSceneDescription& scene, CPGameObject& root);
    static void AddParticleSystems(const CPSceneDescription& scene, CPGameObject& root);

    // Steps of ApplyDescription.
    void AddShadowTexture(const CPGameObject& object, std::string& effect,
                          std::vector<std::string>& textures) const;
    void ShareStaticGeometry(CPGameObject& object) const;
    // Whether an optional file (a flame texture, a shadow texture or effect)
    // exists, asked of the disk once per name for the life of the loader:
    // the disk's answer lists the whole folder, which every node of a large
    // level repeated. A file added later is seen by a new loader.
    bool OptionalFileExists(const std::string& folder, const std::string& name) const;
    void ApplyPartAnimations(CPGameObject& object, const std::string& value);
    // The tracks of "Data\Animations\<fileName>", or null when it cannot be
    // loaded or is invalid.
    const TrackMap* ReadAnimationFile(const std::string& fileName);
    static CPRefPtrT<CPPartAnimation> MakePartAnimation(const CPPartAnimationTrack& track);

    D3DCOLOR m_vertexColour = 0xFFFFFFFF;
    std::string m_currentMeshFile;
    std::string m_shadowFolder;
    std::string m_shadowTextureSuffix;
    std::string m_shadowEffectSuffix;
    bool m_shadowTextures = false;
    // The descriptions being loaded, outermost first, each named by a key
    // that every spelling of its name gives.
    std::vector<std::string> m_loading;
    std::size_t m_loadsThisCall = 0;
    // Lower-cased "<folder>\<name>" of the optional files asked about.
    mutable std::unordered_map<std::string, bool> m_optionalFiles;
    // The part-animation files read by the load under way, by lower-cased
    // name; empty for a file that cannot be used.
    std::unordered_map<std::string, std::optional<TrackMap>> m_animationFiles;
};
