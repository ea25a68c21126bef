/*
 * Keeps an in-memory table of named, typed byte blocks and serves it through the Windows resource
 * calls. Data is added with RegisterModuleResource, then FindResourceA gives a handle,
 * LoadResource turns it into a pointer to the bytes and SizeofResource gives their length. Entries
 * are neither changed nor removed, so handles and data pointers hold while the table exists.
 */
#include "platform/audio/ModuleResources.h"

#include "platform/win32/AsciiCase.h"

#include <deque>

namespace
{

struct ModuleResource
{
    std::string name;
    std::string type;
    std::string bytes;
};

// A deque keeps every entry at its address, so handles stay valid.
std::deque<ModuleResource>& Resources()
{
    static std::deque<ModuleResource> resources;
    return resources;
}

ModuleResource* FindEntry(const std::string& name, const std::string& type)
{
    for (ModuleResource& resource : Resources())
    {
        if (EqualsIgnoringCase(resource.name, name) && EqualsIgnoringCase(resource.type, type))
            return &resource;
    }
    return nullptr;
}

// Compares the handle with the address of each entry instead of dereferencing it, so an unknown or
// null handle yields null.
const ModuleResource* FromHandle(HRSRC handle)
{
    for (const ModuleResource& resource : Resources())
    {
        if (reinterpret_cast<HRSRC>(const_cast<ModuleResource*>(&resource)) == handle)
            return &resource;
    }
    return nullptr;
}

} // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    // Only the null module is served.
    if (module != nullptr || name == nullptr || type == nullptr)
        return nullptr;
    return reinterpret_cast<HRSRC>(FindEntry(name, type));
}

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type)
{
    return FindResourceA(module, name, type);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    const ModuleResource* entry = module == nullptr ? FromHandle(resource) : nullptr;
    if (entry == nullptr)
        return nullptr;
    return reinterpret_cast<HGLOBAL>(const_cast<char*>(entry->bytes.data()));
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    const ModuleResource* entry = module == nullptr ? FromHandle(resource) : nullptr;
    // 0 stands for both an unknown handle and an empty resource.
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->bytes.size());
}

LPVOID LockResource(HGLOBAL loaded)
{
    return reinterpret_cast<LPVOID>(loaded);
}

bool RegisterModuleResource(const std::string& name, const std::string& type,
                            const std::string& bytes)
{
    // Names and types are compared without regard to case, so "intro"/"WAVE" blocks
    // "INTRO"/"wave"; the first registration stays.
    if (FindEntry(name, type) != nullptr)
        return false;
    Resources().push_back({name, type, bytes});
    return true;
}
