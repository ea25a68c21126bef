// Effect text: D3DXCreateEffect on a test device, again through the same pool
// when it succeeds.
// Each effect made has every parameter described, found by name and
// semantic, and given and read back values of every kind; every technique is
// chosen and its passes begun and ended. Traps when a parameter is not found
// by its own name, when raw values do not read back as written, or when the
// device is still referenced once everything is released.

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3dx/D3DX9Effect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Builds an effect from the input, drives it through its whole interface and releases it, then
// repeats this with the same pool if the first creation succeeded. Parameters are exercised before
// techniques, so passes run with the values left by the setters. Many calls may fail for a
// parameter of another kind and go unchecked; Require guards the results that must hold. The
// device's last reference count closes each input.
const float kAwkwardNumbers[] = {std::nanf(""), 1e20f, -3e9f, 0.5f};
// Lookups are linear: only the first parameters, techniques and passes are
// exercised, and of large arrays only the first values, so that inputs
// declaring thousands stay fast.
constexpr UINT kExercised = 32;
constexpr UINT kExercisedFloats = 4096;

void Require(bool condition)
{
    if (!condition)
    {
        __builtin_trap();
    }
}

// Raw bytes of numbers only: those of a texture parameter are a pointer.
void RoundTripRawValue(ID3DXEffect* effect, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc)
{
    if (desc.Class == D3DXPC_OBJECT || desc.Class == D3DXPC_STRUCT)
    {
        return;
    }
    const UINT bytes = desc.Bytes;
    std::vector<unsigned char> value(bytes);
    // A refused read only ends this check, but once SetValue has succeeded the same read must
    // succeed too.
    if (FAILED(effect->GetValue(parameter, value.data(), bytes)))
    {
        return;
    }
    // Overwriting what was just read makes a SetValue that stores nothing visible, unless the
    // parameter already held this pattern. The comparison is bytewise, so a value converted or
    // normalised on the way would also fail.
    std::memset(value.data(), 0xA5, value.size());
    if (SUCCEEDED(effect->SetValue(parameter, value.data(), bytes)))
    {
        std::vector<unsigned char> readBack(bytes);
        Require(SUCCEEDED(effect->GetValue(parameter, readBack.data(), bytes)));
        Require(readBack == value);
    }
}

void SetAndGetNumbers(ID3DXEffect* effect, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc)
{
    for (const float number : kAwkwardNumbers)
    {
        // Each number goes in as a float and is read as all three kinds. NaN, 1e20 and -3e9 have
        // no 32-bit integer equivalent (the lowest is -2147483648), which exercises the
        // conversions.
        effect->SetFloat(parameter, number);
        // Starting values keep the setters below from using an undefined number when a getter
        // fails.
        INT integer = 0;
        BOOL flag = FALSE;
        float real = 0.0f;
        effect->GetInt(parameter, &integer);
        effect->GetBool(parameter, &flag);
        effect->GetFloat(parameter, &real);
        effect->SetInt(parameter, integer);
        effect->SetBool(parameter, flag);
    }
    // Bytes covers the whole parameter, so a 64-byte matrix gives 16 floats, and an array of 1000
    // such matrices is cut from 16000 to 4096.
    const UINT count = std::min<UINT>(desc.Bytes / sizeof(float), kExercisedFloats);
    std::vector<float> numbers(count);
    effect->GetFloatArray(parameter, numbers.data(), count);
    effect->SetFloatArray(parameter, numbers.data(), count);
}

void SetAndGetShapes(ID3DXEffect* effect, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc)
{
    // A parameter that is not an array has 0 elements and is treated as one. The upper bound is
    // 4096 / 16 = 256, since each matrix holds 16 floats.
    const UINT elements = std::clamp<UINT>(desc.Elements, 1, kExercisedFloats / 16);
    std::vector<D3DXVECTOR4> vectors(elements, D3DXVECTOR4(1.0f, -2.0f, 1e30f, 0.25f));
    effect->SetVectorArray(parameter, vectors.data(), elements);
    effect->GetVectorArray(parameter, vectors.data(), elements);
    std::vector<D3DXMATRIX> matrices(elements);
    effect->GetMatrixArray(parameter, matrices.data(), elements);
    effect->SetMatrixArray(parameter, matrices.data(), elements);
    // The transpose calls handle a single matrix, so they use just the first of the vector, which
    // the clamp keeps from being empty.
    effect->GetMatrixTranspose(parameter, matrices.data());
    effect->SetMatrixTranspose(parameter, matrices.data());
}

void SetAndGetObjects(ID3DXEffect* effect, D3DXHANDLE parameter)
{
    LPCSTR text = nullptr;
    if (SUCCEEDED(effect->GetString(parameter, &text)))
    {
        Require(text != nullptr);
        effect->SetString(parameter, "replaced");
    }
    IDirect3DBaseTexture9* texture = nullptr;
    if (SUCCEEDED(effect->GetTexture(parameter, &texture)) && texture != nullptr)
    {
        // GetTexture adds a reference for the caller. Keeping it would leave the texture alive,
        // and with it the device at the final check.
        texture->Release();
    }
    effect->SetTexture(parameter, nullptr);
}

void ExerciseParameters(ID3DXEffect* effect, UINT count)
{
    for (UINT index = 0; index < count && index < kExercised; ++index)
    {
        const D3DXHANDLE parameter = effect->GetParameter(nullptr, index);
        D3DXPARAMETER_DESC desc{};
        Require(SUCCEEDED(effect->GetParameterDesc(parameter, &desc)));
        // The lookup must return this very handle, not merely some parameter of that name.
        Require(desc.Name != nullptr &&
                effect->GetParameterByName(nullptr, desc.Name) == parameter);
        if (desc.Semantic != nullptr)
        {
            // Several parameters may share a semantic, so the lookup may rightly return another
            // one; it just must find something.
            Require(effect->GetParameterBySemantic(nullptr, desc.Semantic) != nullptr);
        }
        RoundTripRawValue(effect, parameter, desc);
        SetAndGetNumbers(effect, parameter, desc);
        SetAndGetShapes(effect, parameter, desc);
        SetAndGetObjects(effect, parameter);
        effect->IsParameterUsed(parameter, effect->GetCurrentTechnique());
    }
}

void RunPasses(ID3DXEffect* effect, D3DXHANDLE technique)
{
    D3DXTECHNIQUE_DESC desc{};
    Require(SUCCEEDED(effect->GetTechniqueDesc(technique, &desc)));
    Require(SUCCEEDED(effect->SetTechnique(technique)));
    UINT passes = 0;
    Require(SUCCEEDED(effect->Begin(&passes, 0)));
    // Begin and the technique's description must agree on the number of passes, even though at
    // most 32 are run.
    Require(passes == desc.Passes);
    for (UINT pass = 0; pass < passes && pass < kExercised; ++pass)
    {
        D3DXPASS_DESC passDesc{};
        Require(SUCCEEDED(effect->GetPassDesc(effect->GetPass(technique, pass), &passDesc)));
        Require(SUCCEEDED(effect->BeginPass(pass)));
        // Changes are committed inside an open pass, the only place where the call has a pass to
        // update.
        effect->CommitChanges();
        Require(SUCCEEDED(effect->EndPass()));
    }
    Require(SUCCEEDED(effect->End()));
}

void ExerciseTechniques(ID3DXEffect* effect)
{
    D3DXHANDLE technique = nullptr;
    // The search starts from null and then continues from the handle it last returned. It stops on
    // a failure, on a null handle or after 32 techniques.
    for (UINT index = 0;
         index < kExercised && SUCCEEDED(effect->FindNextValidTechnique(technique, &technique)) &&
         technique != nullptr;
         ++index)
    {
        RunPasses(effect, technique);
    }
}

bool CreateAndExercise(IDirect3DDevice9* device, const std::uint8_t* data, std::size_t size,
                       ID3DXEffectPool* pool)
{
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = D3DXCreateEffect(device, data, static_cast<UINT>(size), nullptr, nullptr,
                                            0, pool, &effect, &errors);
    // Messages can accompany a success as well as a failure, so the buffer is handled and released
    // before the result is looked at.
    if (errors != nullptr)
    {
        const auto* message = static_cast<const char*>(errors->GetBufferPointer());
        // The text must end inside its buffer: a message of 10 characters needs at least 11 bytes.
        Require(std::strlen(message) < errors->GetBufferSize());
        errors->Release();
    }
    if (FAILED(result))
    {
        // A failed creation must leave the pointer null, so there is nothing to release on this
        // path.
        Require(effect == nullptr);
        return false;
    }
    D3DXEFFECT_DESC desc{};
    Require(SUCCEEDED(effect->GetDesc(&desc)));
    ExerciseParameters(effect, desc.Parameters);
    ExerciseTechniques(effect);
    // The lost and reset calls come after every pass has ended and before the effect is released.
    effect->OnLostDevice();
    effect->OnResetDevice();
    effect->Release();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDirect3DDevice9* device = CreateTestDevice(64, 64);
    ID3DXEffectPool* pool = nullptr;
    D3DXCreateEffectPool(&pool);
    if (CreateAndExercise(device, data, size, pool))
    {
        // The first effect is already released here, but the pool lives on, so this creation meets
        // whatever the first left in it.
        CreateAndExercise(device, data, size, pool);
    }
    pool->Release();
    // Everything else must be released by now. Release returns the references still held, so a
    // leaked object that holds the device gives a count above 0 and traps.
    Require(device->Release() == 0);
    return 0;
}
