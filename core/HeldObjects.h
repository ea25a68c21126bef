#pragma once
// How a cache ends the objects it lists when it ends itself: an object that
// holds a reference may still be used by its holder, so it goes to the delete
// queue instead of ending at once.

#include "core/PObject.h"

inline bool IsHeld(const CPObject* object)
{
    return object->GetRefCount() > 0;
}

// Deletes an object no one holds; one still held goes to the delete queue.
inline void EndOrQueue(CPObject* object, bool held)
{
    if (held)
        g_DeleteQueue().push_back(object);
    else
        delete object;
}
