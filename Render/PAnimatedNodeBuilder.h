#pragma once
// Makes the game objects of animated node records, or adds the vertex
// animations of a further file's records to an existing tree. Each node's
// vertex animation is taken from the animation manager under "<object
// name>&<mesh file>", read from the data file at the block the record points
// to; the file's read position only moves forward, so records are built in
// file order. Without an animation manager no animation is added. Nodes of
// one name in one file keep animations of their own: the second and later
// ones are taken under "<object name>#<n>&<mesh file>", and the clash is
// reported once per name.
//
// A new node: a game object of the node's name whose visual (kind 1) is a new
// animated object holding the animation under the animation name; physics
// data with the body's box when the body's mass is above 0; its own box from
// the own-box record when that record's mass is above 0, else the
// animation's box; its geometries' part boxes and (with physics data)
// shapes; then its children in order. Each object is handed to the finish
// step after its children are attached.

#include "Render/MeshFileRecords.h"
#include "core/PRefPtr.h"

#include <functional>
#include <string>
#include <unordered_map>

class CPAnimation;
class CPDataFile;
class CPGameObject;

class CPAnimatedNodeBuilder
{
public:
    using FinishObject = std::function<void(CPGameObject&)>;

    CPAnimatedNodeBuilder(CPDataFile& file, std::string meshFile, std::string animationName,
                          FinishObject finish);

    CPRefPtrT<CPGameObject> Build(const CPAnimatedNodeRecord& record);
    // Adds each record's animation to the animated visual of the object it
    // belongs to: the root record's to `target`, a child record's to the
    // direct child of that object whose name matches, regardless of case.
    // Of child records of one name, the n-th goes to the n-th child of that
    // name. Records that match no object add nothing.
    void Merge(CPGameObject& target, const CPAnimatedNodeRecord& record);

private:
    CPRefPtrT<CPAnimation> LoadAnimation(const std::string& objectName, int blockOffset);
    // The animation's resource name for the next node of this name.
    std::string AnimationKey(const std::string& objectName);
    static CPGameObject* MatchingChild(const CPGameObject& parent, const std::string& name,
                                       int occurrence);

    CPDataFile& m_file;
    std::string m_meshFile;
    std::string m_animationName;
    FinishObject m_finish;
    // Nodes met so far by lower-cased name.
    std::unordered_map<std::string, int> m_nameUses;
};
