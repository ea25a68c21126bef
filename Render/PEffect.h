#pragma once
// An effect file loaded by name ("file[,shared]") from "Data\Effects", with
// the handles of its "time" parameter and of its "tex0", "tex1", ...
// parameters (up to the first missing number). Hears of device loss to tell
// its effect. Leaves the effect manager's cache when it ends.

#include "Render/PDeviceListener.h"
#include "core/PObject.h"
#include "platform/d3dx/D3DX9Effect.h"

#include <string>
#include <vector>

class CPEffect : public CPObject, public CPDeviceListener
{
public:
    static constexpr const char* kFolder = "Data\\Effects";
    // Stands in for an effect file that cannot be read.
    static constexpr const char* kSimpleEffectFile = "simple.fx";
    static constexpr const char* kSharedOption = "shared";

    CPEffect() = default;
    // Leaves the manager's cache and releases the effect.
    ~CPEffect() override;
    CPEffect(const CPEffect&) = delete;
    CPEffect& operator=(const CPEffect&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Reads the named file (or "simple.fx" when it cannot be read) and makes
    // the effect; a shared effect joins the manager's pool. False when the
    // effect could not be made (reported) or "simple.fx" is missing too.
    bool Load(const std::string& name);

    void OnLostDevice() override;
    void OnResetDevice() override;

    const std::string& GetName() const { return m_name; }
    ID3DXEffect* GetEffect() const { return m_effect; }
    D3DXHANDLE GetTimeHandle() const { return m_timeHandle; }
    const std::vector<D3DXHANDLE>& GetTextureHandles() const { return m_textureHandles; }

private:
    HRESULT CreateEffect(const std::string& fileName, bool shared, bool& fromRequestedFile);
    void FindHandles();
    void ReleaseEffect();

    std::vector<D3DXHANDLE> m_textureHandles;
    ID3DXEffect* m_effect = nullptr;
    D3DXHANDLE m_timeHandle = nullptr;
    std::string m_name;
};
