/*
 * Registers each FxHandle by address for as long as it lives, so Find can test any pointer, even a
 * name string, without reading through it.
 */
#include "platform/d3dx/FxHandle.h"

#include <unordered_map>

namespace
{

std::unordered_map<const void*, FxHandle*>& LiveHandles()
{
    static std::unordered_map<const void*, FxHandle*> live;
    return live;
}

} // namespace

FxHandle::FxHandle(std::string name) : m_name(std::move(name))
{
    LiveHandles()[this] = this;
}

FxHandle::~FxHandle()
{
    LiveHandles().erase(this);
}

FxHandle* FxHandle::Find(D3DXHANDLE handle)
{
    const auto found = LiveHandles().find(handle);
    return found != LiveHandles().end() ? found->second : nullptr;
}
