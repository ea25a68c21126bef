/*
 * Turns the name of a scene description into a tree of game objects. LoadObject opens the load,
 * LoadNested finds the file or turns to the fallback, LoadFromFile parses it, and BuildScene picks
 * the branch that reads the geometry and hangs the other entries on the root. Nested loads share
 * the list of loads under way, the load count, the animation cache, the shadow settings and the
 * current mesh names. This state is unguarded, so loads must not run on two threads at once, and a
 * nested load can change what its outer load sees.
 */
#include "Render/PSceneLoader.h"

#include "Render/PSceneDescription.h"
#include "Render/SceneText.h"
#include "core/GameFileName.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "platform/win32/AsciiCase.h"

#include <algorithm>

std::string g_CurrentMeshFile;

namespace
{

// The size of the name field that ReadAnimFile skips; it has to match the file's record, or all
// reads after it are shifted.
constexpr int kNodeNameBytes = 260;

std::string MeshPath(const std::string& name)
{
    return std::string(CPSceneLoader::kMeshFolder) + "\\" + name;
}

// True when the last three characters are "p3d" in any case.
bool IsP3dFile(const std::string& meshFile)
{
    // The length test comes first because size() - 3 would wrap around for a shorter name and make
    // substr throw. No dot is asked for, so "box.P3D" and "boxp3d" both pass.
    return meshFile.size() >= 3 && ToLowerAscii(meshFile.substr(meshFile.size() - 3)) == "p3d";
}

// The description a name leads to, whatever its spelling: lower case, either
// slash, "." components and "folder\.." pairs all give the same key.
std::string DescriptionKey(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    // The added backslash closes the last component, which would otherwise never reach the list.
    // "Maps/Old\..\.\Car.RDF" becomes "maps\car.rdf": ".." removes "old" and "." is dropped.
    for (const char c : ToLowerAscii(name) + "\\")
    {
        if (c != '\\' && c != '/')
        {
            part += c;
            continue;
        }
        // A ".." with no folder left to remove is kept, and a further ".." does not cancel it, so
        // "..\..\a" stays as it is. Empty components from doubled slashes are dropped.
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    std::string key;
    for (const std::string& kept : parts)
        key += (key.empty() ? "" : "\\") + kept;
    return key;
}

} // namespace

// Enters a description in the list of loads under way for the life of the scope.
struct CPSceneLoader::LoadScope
{
    LoadScope(std::vector<std::string>& loading, const std::string& name) : loading(loading)
    {
        loading.push_back(DescriptionKey(name));
    }
    // Removes the last key whichever it is, so scopes must end in the reverse order of their
    // making, as local variables do.
    ~LoadScope() { loading.pop_back(); }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    std::vector<std::string>& loading;
};

CPRefPtrT<CPGameObject> CPSceneLoader::LoadObject(const std::string& name, int materialBase)
{
    // An empty list means that no load is under way. A nested call finds it filled and leaves the
    // count and the animation cache to the outermost call.
    const bool outermost = m_loading.empty();
    if (outermost)
    {
        m_loadsThisCall = 0;
        m_animationFiles.clear();
    }
    bool refused = false;
    CPRefPtrT<CPGameObject> root = LoadNested(name, materialBase, refused);
    if (outermost)
        m_animationFiles.clear();
    return root;
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadNested(const std::string& name, int materialBase,
                                                  bool& refused)
{
    // A refused description gives an empty result at once, whereas one that fails to load below is
    // replaced by the fallback.
    if (IsGameFileName(MeshPath(name)) && Refuses(name, refused))
        return {};
    CPDataFile file(MeshPath(name));
    if (FAILED(file.Load()))
    {
        // A flag set before this load must not reach the fallback's objects; the fallback's own
        // "shadowtextures" line can set it again.
        m_shadowTextures = false;
        return LoadFallback(materialBase, refused);
    }
    return LoadFromFile(file, name, materialBase);
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadFallback(int materialBase, bool& refused)
{
    // If the fallback names a missing description, that load would come back to the fallback, and
    // this test ends the circle.
    if (Refuses(kFallbackFile, refused))
        return {};
    CPDataFile file(MeshPath(kFallbackFile));
    if (FAILED(file.Load()))
        return {};
    return LoadFromFile(file, kFallbackFile, materialBase);
}

// Asked before a description is read, so a refused one costs nothing. A name
// that leaves the game folder reads no file; it goes to the fallback, which
// is asked in turn.
bool CPSceneLoader::Refuses(const std::string& name, bool& refused) const
{
    // With 16 loads under way the next is refused, and after 256 descriptions read in one call so
    // is the 257th. The flag is assigned afresh, so it tells only about the latest name asked.
    refused = IsBeingLoaded(name) || m_loading.size() >= kMaxNestedLoads ||
              m_loadsThisCall >= kMaxLoadsPerCall;
    return refused;
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadFromFile(CPDataFile& file, const std::string& name,
                                                    int materialBase)
{
    ++m_loadsThisCall;
    // The scope lasts until the function returns, so the name is still listed while BuildScene
    // loads what the description refers to.
    const LoadScope scope(m_loading, name);
    CPSceneDescription scene;
    CPRefPtrT<CPGameObject> root;
    if (scene.Parse(file.GetData(), file.GetLength()))
        root = BuildScene(scene, name, materialBase);
    // Nested loads pass through here too, so after one of them the outer load also finds the flag
    // off.
    m_shadowTextures = false;
    return root;
}

bool CPSceneLoader::IsBeingLoaded(const std::string& name) const
{
    return std::find(m_loading.begin(), m_loading.end(), DescriptionKey(name)) != m_loading.end();
}

CPRefPtrT<CPGameObject> CPSceneLoader::BuildScene(CPSceneDescription& scene,
                                                  const std::string& name, int materialBase)
{
    // Done before any branch runs, because objects get their shadow textures while their nodes are
    // being read.
    TakeShadowTextures(scene.GetShadowTextures());
    const std::string& type = scene.GetType();
    CPRefPtrT<CPGameObject> root;
    // Only the first ";" field is compared, since the files follow "anim" in the same text.
    // "empty" must be the whole type, other text is a mesh file name, and an empty type builds
    // nothing.
    if (SceneField(SplitSceneFields(type, ";"), 0) == "anim")
        root = LoadAnimBranch(scene, name, materialBase);
    else if (type == "empty")
        root = LoadEmptyBranch(scene, materialBase);
    else if (!type.empty())
        root = LoadMeshBranch(scene, name, materialBase);
    if (root.IsSet() && !scene.GetDescriptionFile().empty())
    {
        root->SetDescriptionFile(scene.GetDescriptionFile());
        root->LoadDescription();
    }
    return root;
}

void CPSceneLoader::TakeShadowTextures(const std::string& value)
{
    // Without a value the flag, folder and suffixes stay as they were, so a flag set by
    // SetShadowTextureFlag still counts.
    if (value.empty())
        return;
    const std::vector<std::string> fields = SplitSceneFields(value, ",");
    m_shadowFolder = SceneField(fields, 0);
    m_shadowTextureSuffix = SceneField(fields, 1);
    m_shadowEffectSuffix = SceneField(fields, 2);
    m_shadowTextures = true;
}

// Each ";" item after "anim" is "animation,file". The first file that gives
// a node makes the tree; every later file adds its animation to that tree.
CPRefPtrT<CPGameObject> CPSceneLoader::LoadAnimBranch(CPSceneDescription& scene,
                                                      const std::string& name, int materialBase)
{
    const std::vector<std::string> items = SplitSceneFields(scene.GetType(), ";");
    CPRefPtrT<CPGameObject> root;
    // Item 0 is the word "anim" itself. For "anim;walk,a;run,b", file a makes the tree under
    // "walk" and file b adds "run" to it; if a cannot be loaded, b makes the tree.
    for (std::size_t i = 1; i < items.size(); ++i)
    {
        const std::vector<std::string> pair = SplitSceneFields(items[i], ",");
        const std::string& animationName = SceneField(pair, 0);
        const std::string& meshFile = SceneField(pair, 1);
        g_CurrentMeshFile = meshFile;
        CPDataFile file(MeshPath(meshFile));
        if (meshFile.empty() || FAILED(file.Load()))
            continue;
        // Both leading integers are skipped, so one node record is read from each file whatever
        // they hold.
        file.ReadInt();
        file.ReadInt();
        ReadAnimFile(file, scene, root, animationName, name, materialBase);
        if (root.IsSet())
            root->UpdateTransforms();
    }
    if (!root.IsSet())
        return {};
    // The root is entered as a level of detail of itself, ahead of the levels that the description
    // lists.
    root->AddLod(root, 0);
    AddLods(scene, *root, materialBase);
    AddShortSprites(scene, *root, materialBase);
    return root;
}

void CPSceneLoader::ReadAnimFile(CPDataFile& file, CPSceneDescription& scene,
                                 CPRefPtrT<CPGameObject>& root, const std::string& animationName,
                                 const std::string& name, int materialBase)
{
    if (!root.IsSet())
    {
        root = LoadAnimatedNode(file, scene.GetSections(), materialBase, animationName);
        if (root.IsSet())
            root->SetLoadName(name);
        // Returns even when no node came out; the root is then still unset and the next file gets
        // its turn to make it.
        return;
    }
    char rootName[kNodeNameBytes];
    // AddAnimationNode expects the read position after the name, so the name is read only to move
    // past it.
    file.Read(rootName, kNodeNameBytes);
    AddAnimationNode(*root, file, scene.GetSections(), materialBase, animationName);
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadEmptyBranch(CPSceneDescription& scene, int materialBase)
{
    // This branch opens no mesh file; the root takes the type text as its name and receives sprite
    // entries only.
    CPRefPtrT<CPGameObject> root = new CPGameObject(scene.GetType());
    AddLongSprites(scene, *root, materialBase, true);
    return root;
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadMeshBranch(CPSceneDescription& scene,
                                                      const std::string& name, int materialBase)
{
    const std::string& meshFile = scene.GetType();
    // Set before the nodes are read, since their shared static buffers are named after it; lower
    // case gives every spelling of the file the same name.
    m_currentMeshFile = ToLowerAscii(meshFile);
    CPDataFile file(MeshPath(meshFile));
    // A missing mesh file gives an empty result; the fallback description stands in only for a
    // description that cannot be loaded.
    if (FAILED(file.Load()))
        return {};
    CPRefPtrT<CPGameObject> root = ReadMeshNodes(file, scene, name, materialBase);
    if (!root.IsSet())
        return {};
    // A transform table may follow the nodes; it changes nothing and is not read.
    root->UpdateTransforms();
    AddLineKeyPoints(scene, *root);
    AddLongSprites(scene, *root, materialBase, false);
    AddLights(scene, *root);
    root->AddLod(root, 0);
    // A level of detail with a mesh of its own sets m_currentMeshFile anew, so nothing after this
    // step can count on finding this load's file there.
    AddLods(scene, *root, materialBase);
    AddParticleSystems(scene, *root);
    return root;
}

// One node is the root itself; any other count is grouped under a root named
// by the load's name. Reading stops at the first node that cannot be read.
CPRefPtrT<CPGameObject> CPSceneLoader::ReadMeshNodes(CPDataFile& file, CPSceneDescription& scene,
                                                     const std::string& name, int materialBase)
{
    const bool p3d = IsP3dFile(scene.GetType());
    file.ReadInt();
    // The first integer is skipped and the second is the node count.
    const int nodeCount = file.ReadInt();
    if (nodeCount == 1)
    {
        CPRefPtrT<CPGameObject> root = ReadMeshNode(file, scene, materialBase, p3d);
        if (root.IsSet())
            root->SetLoadName(name);
        return root;
    }
    CPRefPtrT<CPGameObject> root = new CPGameObject(name);
    root->SetLoadName(name);
    // A count of zero or less leaves a bare root, which still counts as a successful load. If the
    // third of five nodes is bad, the loop ends and the root keeps the first two.
    for (int i = 0; i < nodeCount && !file.IsAtEnd(); ++i)
    {
        const CPRefPtrT<CPGameObject> node = ReadMeshNode(file, scene, materialBase, p3d);
        if (!node.IsSet())
            break;
        root->AddChild(node.Get());
    }
    return root;
}

CPRefPtrT<CPGameObject> CPSceneLoader::ReadMeshNode(CPDataFile& file, CPSceneDescription& scene,
                                                    int materialBase, bool p3d)
{
    if (p3d)
        return LoadP3dNode(file, scene.GetSections(), materialBase);
    return LoadMeshNode(file, scene.GetSections(), materialBase);
}

void CPSceneLoader::AddLineKeyPoints(const CPSceneDescription& scene, CPGameObject& root)
{
    for (const std::string& entry : scene.GetLineKeyPoints())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        // The points are appended in file order, so "1,2,3" adds the point (1, 2, 3) after those
        // already there.
        root.GetLineKeyPoints().emplace_back(SceneFloat(SceneField(fields, 0)),
                                             SceneFloat(SceneField(fields, 1)),
                                             SceneFloat(SceneField(fields, 2)));
    }
    // Without a colour entry the root keeps the line colour it was made with.
    if (!scene.GetLineColour().empty())
        root.SetLineColour(SceneHex(scene.GetLineColour()));
}
