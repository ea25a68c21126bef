#pragma once
// The marker of the checkpoint the player drives to next. Its first part is
// the checkpoint shown now (the current part); its second part is the
// checkpoint it last showed, kept so that clearing the marker hides it: once
// no checkpoint is left to show, the last one shown leaves the road.
// Both parts are held weakly; a part that ended reads as null.

#include "core/PGameObject.h"
#include "core/PWeakRef.h"

class CPCheckpointMarker
{
public:
    // With an object: both parts become the object, which is made visible,
    // and it is the current part. Without one: the current part is cleared
    // and the second part hidden.
    void Show(CPGameObject* object);
    CPGameObject* GetCurrentPart() const { return m_current.Get(); }
    CPGameObject* GetSecondPart() const { return m_second.Get(); }

private:
    CPWeakRef<CPGameObject> m_current;
    CPWeakRef<CPGameObject> m_second;
};
