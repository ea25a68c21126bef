#pragma once
// Dropping a held COM reference.

// Releases the interface when there is one and leaves the pointer null.
template <class Interface> void ReleaseInterface(Interface*& pointer)
{
    if (pointer != nullptr)
        pointer->Release();
    pointer = nullptr;
}
