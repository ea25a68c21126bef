/*
 * Turns an effect name into a ready D3DX effect: Load splits the name, creates the effect from the
 * requested file or the fallback, selects a technique and looks up the parameter handles. The
 * handles belong to the current effect, so they are dropped and found again together with it. A
 * shared effect may also be handed to the manager, which then reads the common parameters from it.
 */
#include "Render/PEffect.h"

#include "Render/PEffectManager.h"
#include "Render/PRender.h"
#include "Render/ResourceName.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "platform/ole/ComRelease.h"

#include <algorithm>
#include <cstdio>

namespace
{

constexpr const char* kSourceName = "Render\\PEffect";
constexpr const char* kTimeParameter = "time";

std::string EffectPath(const std::string& fileName)
{
    return std::string(CPEffect::kFolder) + "\\" + fileName;
}

ID3DXEffectPool* SharedPool()
{
    return g_EffectManager != nullptr ? g_EffectManager->GetEffectPool() : nullptr;
}

// The search starts at the second part because the first is the file name, so parts must hold at
// least one entry.
bool HasOption(const std::vector<std::string>& parts, const char* option)
{
    return std::find(parts.begin() + 1, parts.end(), option) != parts.end();
}

} // namespace

CPEffect::~CPEffect()
{
    // The manager may end first and clear the global pointer, so it is tested here.
    if (g_EffectManager != nullptr)
        g_EffectManager->RemoveEffect(this);
    ReleaseEffect();
}

unsigned int CPEffect::GetInstanceSize() const
{
    return sizeof(CPEffect);
}

std::string CPEffect::GetTypeName() const
{
    return "CPEffect - " + m_name;
}

bool CPEffect::Load(const std::string& name)
{
    m_name = name;
    const std::vector<std::string> parts = SplitResourceName(m_name);
    const bool shared = HasOption(parts, kSharedOption);
    // The old effect goes first, so a failed load does not leave the previous effect's handles in
    // use under the new name.
    ReleaseEffect();
    bool fromRequestedFile = false;
    if (FAILED(CreateEffect(parts.front(), shared, fromRequestedFile)))
        return false;
    // Only an effect from the requested file is offered, and only while the manager has none, so
    // the fallback never supplies the shared handles.
    if (shared && fromRequestedFile && g_EffectManager != nullptr &&
        g_EffectManager->GetSharedEffect() == nullptr)
        g_EffectManager->AdoptSharedEffect(m_effect);
    D3DXHANDLE technique = nullptr;
    m_effect->FindNextValidTechnique(nullptr, &technique);
    m_effect->SetTechnique(technique);
    FindHandles();
    return true;
}

// Makes the effect from the named file, or from "simple.fx" (never pooled)
// when that file cannot be read.
HRESULT CPEffect::CreateEffect(const std::string& fileName, bool shared, bool& fromRequestedFile)
{
    CPDataFile requested(EffectPath(fileName));
    CPDataFile simple(EffectPath(kSimpleEffectFile));
    fromRequestedFile = SUCCEEDED(requested.Load());
    if (!fromRequestedFile && FAILED(simple.Load()))
        return E_FAIL;
    // A file that can be read but does not compile gets no fallback here: the call fails and Load
    // returns false.
    CPDataFile& file = fromRequestedFile ? requested : simple;
    ID3DXEffectPool* pool = shared && fromRequestedFile ? SharedPool() : nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr =
        D3DXCreateEffect(RenderDevice(), file.GetData(), static_cast<UINT>(file.GetLength()),
                         nullptr, nullptr, 0, pool, &m_effect, &errors);
    if (errors != nullptr)
        errors->Release();
    ReportDXError(kSourceName, __LINE__, hr);
    if (FAILED(hr))
        m_effect = nullptr;
    return hr;
}

void CPEffect::FindHandles()
{
    m_textureHandles.clear();
    m_timeHandle = m_effect->GetParameterByName(nullptr, kTimeParameter);
    // With tex0, tex1 and tex3 in the effect, the loop ends at n = 2 and keeps two handles.
    for (int n = 0;; ++n)
    {
        char parameter[16];
        std::snprintf(parameter, sizeof(parameter), "tex%d", n);
        const D3DXHANDLE handle = m_effect->GetParameterByName(nullptr, parameter);
        if (handle == nullptr)
            return;
        m_textureHandles.push_back(handle);
    }
}

void CPEffect::ReleaseEffect()
{
    ReleaseInterface(m_effect);
    m_timeHandle = nullptr;
    m_textureHandles.clear();
}

void CPEffect::OnLostDevice()
{
    if (m_effect != nullptr)
        m_effect->OnLostDevice();
}

void CPEffect::OnResetDevice()
{
    if (m_effect != nullptr)
        m_effect->OnResetDevice();
}
