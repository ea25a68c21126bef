/*
 * Exercises the effect implementation from source text to device state: parsing parameters,
 * techniques and passes, reading and writing values, sharing through a pool, and reporting errors.
 * Most tests compile the same sky effect on a fresh test device and then query it through the
 * ID3DXEffect interface. Passes follow a strict order, Begin, BeginPass, EndPass, End, and the
 * tests check both that order and what draws record while it runs. Reference counts and live
 * resource counts show who keeps textures, effects and the device alive.
 */
#include "tests/support/ComRef.h"
#include "tests/support/D3DDrawRecorder.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3dx/D3DX9Effect.h"
#include "platform/d3dx/FxEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{

// Packs many constructs into one source: annotations, semantics, comma lists, arrays, a sampler
// block, functions, a static constant, and a technique with an unnamed pass and capitalised
// keywords. Several tests depend on its names, order and defaults, so an edit here changes their
// expected counts and values.
const char kSkyEffect[] = R"fx(
// Sky dome: two passes.
#define BLEND 1
shared float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
shared float4 g_vLight < string UIName = "Light"; > = {0.0f, 0.0f, 1.0f, 0.0f};
float time = 0.5;
int count = -3;
bool fogged = true;
float3 tint = float3(1, 0.5, 0.25), unused;
float weights[3] = {1, 2, 3};
row_major float4x3 bones[2] : BONES;
static const float kScale = 2.0f;
string label = "sky";
texture tex0;
texture tex1 : DIFFUSEMAP;
sampler Sampler0 = sampler_state
{
    Texture = <tex0>;
    MinFilter = Linear;
};

/* Vertex output. */
struct VS_OUTPUT
{
    float4 Pos : POSITION;
    float2 Tex : TEXCOORD0;
};

VS_OUTPUT VS(float4 pos : POSITION, float2 tex : TEXCOORD0)
{
    VS_OUTPUT output;
    output.Pos = mul(pos, g_mWorldViewProjection);
    output.Tex = tex * (time < 1 ? kScale : 1);
    return output;
}

float4 PS(VS_OUTPUT input) : COLOR
{
    return tex2D(Sampler0, input.Tex);
}

technique Sky < string Mode = "day"; >
{
    pass Dome
    {
        VertexShader = compile vs_1_1 VS();
        PixelShader = compile ps_1_1 PS();
        ZWriteEnable = false;
    }
    pass Glow
    {
        AlphaBlendEnable = true;
    }
}

Technique Fallback
{
    Pass
    {
        Lighting = true;
    }
}
)fx";

// googletest builds a new fixture for each test, so device state and resource counts start afresh.
// `recorder` is declared before `device` and so outlives it, which matters because the device is
// given the recorder's address.
class D3DXEffectTest : public ::testing::Test
{
protected:
    D3DDrawRecorder recorder;
    ComRef<D3DDevice> device{CreateTestDevice()};

    // Passes the text length without a terminating zero. `errors` is written only when the call
    // hands back a message buffer, so it keeps its old content otherwise.
    HRESULT Create(const std::string& text, ComRef<ID3DXEffect>& effect,
                   ID3DXEffectPool* pool = nullptr, std::string* errors = nullptr)
    {
        ComRef<ID3DXBuffer> buffer;
        const HRESULT result =
            D3DXCreateEffect(device.Get(), text.data(), static_cast<UINT>(text.size()), nullptr,
                             nullptr, 0, pool, effect.Out(), buffer.Out());
        if (errors != nullptr && buffer)
        {
            *errors = static_cast<const char*>(buffer->GetBufferPointer());
        }
        return result;
    }

    ComRef<ID3DXEffect> Sky(ID3DXEffectPool* pool = nullptr)
    {
        ComRef<ID3DXEffect> effect;
        // A googletest ASSERT can't be used in a function that returns a value, so a failed
        // compile is recorded here and the caller carries on with whatever reference it gets.
        EXPECT_EQ(Create(kSkyEffect, effect, pool), D3D_OK);
        return effect;
    }
};

// The conditions leave three parameters: fogDensity from its first branch, lightColours because 3
// > 2 and USE_FOG is defined, and tint. clearSky drops out. Being a raw string, it keeps the
// backslash and newline inside tint, so the effect's own preprocessor has to join those lines.
const char kLightingEffect[] = R"fx(#define MAX_LIGHTS 3
#define USE_FOG
#define LIGHT_ARRAY(name) float4 name[MAX_LIGHTS]
#ifdef USE_FOG
float fogDensity = 0.5;
#else
float fogDensity = 2.0;
#endif
#ifndef USE_FOG
float clearSky;
#endif
#if MAX_LIGHTS > 2 && defined(USE_FOG)
LIGHT_ARRAY(lightColours);
#endif
float4 tint = { 1, \
                0.5, 0.25, 1 };
technique Lit { pass P0 { } }
)fx";

// Expects text with bare newlines; an existing carriage return would be doubled. The continuation
// backslash in the lighting effect ends up before "\r\n", a case the preprocessor must also join.
std::string WithCrLf(const std::string& text)
{
    std::string converted;
    for (const char c : text)
    {
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return converted;
}

// Fills the matrix row by row with 1 to 16, so each element tells its own position: _12 is 2, _21
// is 5 and _43 is 15. A transposed or shifted copy can't compare equal.
D3DXMATRIX Numbered()
{
    D3DXMATRIX matrix;
    for (int i = 0; i < 16; ++i)
    {
        matrix.m[i / 4][i % 4] = static_cast<float>(i + 1);
    }
    return matrix;
}

} // namespace

TEST_F(D3DXEffectTest, ParametersAreReadWithTheirShapes)
{
    ComRef<ID3DXEffect> effect = Sky();
    D3DXEFFECT_DESC desc{};
    ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
    // Both names of the comma list count, as do textures, the sampler and the string. The static
    // constant, the struct and the functions don't.
    EXPECT_EQ(desc.Parameters, 13u);
    EXPECT_EQ(desc.Techniques, 2u);

    struct Expected
    {
        const char* name;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows;
        UINT columns;
        UINT elements;
        DWORD flags;
    };
    // A matrix is column-major unless the source says row_major, a vector has one row, and a
    // parameter that isn't an array reports 0 elements, not 1. The `unused` row shows that a
    // second name in a comma list takes the type of the first.
    const Expected expected[] = {
        {"g_mWorldViewProjection", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0,
         D3DX_PARAMETER_SHARED},
        {"g_vLight", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, D3DX_PARAMETER_SHARED},
        {"time", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 0},
        {"count", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, 0},
        {"fogged", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 0},
        {"unused", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, 0},
        {"weights", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 3, 0},
        {"bones", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 2, 0},
        {"label", D3DXPC_OBJECT, D3DXPT_STRING, 1, 1, 0, 0},
        {"tex0", D3DXPC_OBJECT, D3DXPT_TEXTURE, 1, 1, 0, 0},
        {"Sampler0", D3DXPC_OBJECT, D3DXPT_SAMPLER, 1, 1, 0, 0},
    };
    for (const Expected& e : expected)
    {
        const D3DXHANDLE handle = effect->GetParameterByName(nullptr, e.name);
        // Stops the test here on a missing parameter, since the description calls below need its
        // handle.
        ASSERT_NE(handle, nullptr) << e.name;
        D3DXPARAMETER_DESC parameter{};
        ASSERT_EQ(effect->GetParameterDesc(handle, &parameter), D3D_OK);
        EXPECT_STREQ(parameter.Name, e.name);
        EXPECT_EQ(parameter.Class, e.parameterClass) << e.name;
        EXPECT_EQ(parameter.Type, e.type) << e.name;
        EXPECT_EQ(parameter.Rows, e.rows) << e.name;
        EXPECT_EQ(parameter.Columns, e.columns) << e.name;
        EXPECT_EQ(parameter.Elements, e.elements) << e.name;
        EXPECT_EQ(parameter.Flags, e.flags) << e.name;
    }
    // Lookup by name finds top-level parameters alone: a static constant, an undeclared texture
    // and a function all give null. "Time" fails because the match is case-sensitive.
    EXPECT_EQ(effect->GetParameterByName(nullptr, "kScale"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "tex2"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "VS"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "Time"), nullptr);
}

TEST_F(D3DXEffectTest, InitialValuesAndSemanticsAreKept)
{
    ComRef<ID3DXEffect> effect = Sky();
    float time = 0.0f;
    // A parameter name can stand in for a handle in these calls, which saves a GetParameterByName.
    ASSERT_EQ(effect->GetFloat("time", &time), D3D_OK);
    EXPECT_EQ(time, 0.5f);
    INT count = 0;
    effect->GetInt("count", &count);
    EXPECT_EQ(count, -3);
    BOOL fogged = FALSE;
    effect->GetBool("fogged", &fogged);
    EXPECT_EQ(fogged, TRUE);
    D3DXVECTOR4 light;
    effect->GetVector("g_vLight", &light);
    EXPECT_EQ(light, D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f));
    D3DXVECTOR4 tint;
    effect->GetVector("tint", &tint);
    // tint has three components, so GetVector fills the missing w with 0.
    EXPECT_EQ(tint, D3DXVECTOR4(1.0f, 0.5f, 0.25f, 0.0f));
    float weights[3] = {};
    effect->GetFloatArray("weights", weights, 3);
    EXPECT_EQ(weights[2], 3.0f);
    LPCSTR label = nullptr;
    effect->GetString("label", &label);
    EXPECT_STREQ(label, "sky");

    // Semantics match without regard to case, unlike names: the source spells this one in
    // capitals.
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "worldviewprojection"),
              effect->GetParameterByName(nullptr, "g_mWorldViewProjection"));
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "DIFFUSEMAP"),
              effect->GetParameterByName(nullptr, "tex1"));
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "NORMALMAP"), nullptr);
}

TEST_F(D3DXEffectTest, TechniquesAndPassesAreFound)
{
    ComRef<ID3DXEffect> effect = Sky();
    D3DXHANDLE first = nullptr;
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &first), D3D_OK);
    EXPECT_EQ(first, effect->GetTechniqueByName("Sky"));
    D3DXHANDLE second = nullptr;
    ASSERT_EQ(effect->FindNextValidTechnique(first, &second), D3D_OK);
    EXPECT_EQ(second, effect->GetTechnique(1));
    // Starts out non-null to show that reaching the end of the list writes null and still returns
    // D3D_OK.
    D3DXHANDLE none = first;
    ASSERT_EQ(effect->FindNextValidTechnique(second, &none), D3D_OK);
    EXPECT_EQ(none, nullptr);

    D3DXTECHNIQUE_DESC technique{};
    ASSERT_EQ(effect->GetTechniqueDesc(first, &technique), D3D_OK);
    EXPECT_STREQ(technique.Name, "Sky");
    EXPECT_EQ(technique.Passes, 2u);
    EXPECT_EQ(technique.Annotations, 1u);
    D3DXPASS_DESC pass{};
    ASSERT_EQ(effect->GetPassDesc(effect->GetPass(first, 1), &pass), D3D_OK);
    EXPECT_STREQ(pass.Name, "Glow");
    EXPECT_EQ(effect->GetPassByName(first, "Dome"), effect->GetPass(first, 0));
    // The Sky technique has passes 0 and 1, so index 2 is the first one out of range.
    EXPECT_EQ(effect->GetPass(first, 2), nullptr);
    ASSERT_EQ(effect->GetTechniqueDesc(second, &technique), D3D_OK);
    EXPECT_STREQ(technique.Name, "Fallback");
    EXPECT_EQ(technique.Passes, 1u);
}

TEST_F(D3DXEffectTest, PassesAreReportedToTheDeviceAndItsDraws)
{
    ComRef<ID3DXEffect> effect = Sky();
    D3DXHANDLE technique = nullptr;
    effect->FindNextValidTechnique(nullptr, &technique);
    ASSERT_EQ(effect->SetTechnique(technique), D3D_OK);
    // A pass can't start before Begin, even with a technique already set.
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    // While the effect is begun, a second Begin and a change of technique are both refused, so the
    // pass count obtained above stays valid for the loop.
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("Fallback"), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->State().effect.effect, effect.Get());
    // Begin registers the effect with the device, but -1 shows that no pass is active yet.
    EXPECT_EQ(device->State().effect.pass, -1);

    // Three vertices of four floats, matching the stride of 16. Their positions don't matter,
    // because the test looks at the recorded effect state.
    const float triangle[12] = {};
    device->SetRecorder(&recorder);
    device->BeginScene();
    for (UINT pass = 0; pass < passes; ++pass)
    {
        ASSERT_EQ(effect->BeginPass(pass), D3D_OK);
        // A pass that is already open can't be started again; the refusal leaves it open, so the
        // commit and EndPass below still succeed.
        EXPECT_EQ(effect->BeginPass(pass), D3DERR_INVALIDCALL);
        EXPECT_EQ(effect->CommitChanges(), D3D_OK);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16);
        ASSERT_EQ(effect->EndPass(), D3D_OK);
    }
    device->EndScene();
    // Still between Begin and End here, so this refusal comes from the pass index and not from the
    // call order.
    EXPECT_EQ(effect->BeginPass(2), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->End(), D3D_OK);
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
    // End takes the effect off the device again. The recorded draws checked below keep the state
    // they had when drawn.
    EXPECT_EQ(device->State().effect.effect, nullptr);

    ASSERT_EQ(recorder.Draws().size(), 2u);
    EXPECT_EQ(recorder.Draws()[0].state.effect.effect, effect.Get());
    EXPECT_EQ(recorder.Draws()[0].state.effect.technique, "Sky");
    EXPECT_EQ(recorder.Draws()[0].state.effect.pass, 0);
    EXPECT_EQ(recorder.Draws()[1].state.effect.pass, 1);
    // One CommitChanges in each of the two passes; BeginPass and EndPass add nothing to the count.
    EXPECT_EQ(FxEffect::From(effect.Get())->CommitCount(), 2u);
}

TEST_F(D3DXEffectTest, ValuesRoundTripThroughHandles)
{
    ComRef<ID3DXEffect> effect = Sky();
    const D3DXHANDLE matrixHandle = effect->GetParameterByName(nullptr, "g_mWorldViewProjection");
    const D3DXMATRIX matrix = Numbered();
    ASSERT_EQ(effect->SetMatrix(matrixHandle, &matrix), D3D_OK);
    D3DXMATRIX stored;
    ASSERT_EQ(effect->GetMatrix(matrixHandle, &stored), D3D_OK);
    EXPECT_EQ(stored, matrix);
    ASSERT_EQ(effect->GetMatrixTranspose(matrixHandle, &stored), D3D_OK);
    // Element _12 must now hold 5, the original _21, where an untransposed copy would hold 2.
    EXPECT_EQ(stored._12, matrix._21);

    const D3DXHANDLE time = effect->GetParameterByName(nullptr, "time");
    ASSERT_EQ(effect->SetFloat(time, 12.25f), D3D_OK);
    float value = 0.0f;
    effect->GetFloat(time, &value);
    EXPECT_EQ(value, 12.25f);
    // Setters convert to the type of the parameter: an int stored in a float parameter reads back
    // as 7.0.
    ASSERT_EQ(effect->SetInt(time, 7), D3D_OK);
    effect->GetFloat(time, &value);
    EXPECT_EQ(value, 7.0f);

    INT count = 0;
    // Storing 2.75 in an int parameter drops the fraction and gives 2, and a float 0 turns the
    // bool false.
    effect->SetFloat("count", 2.75f);
    effect->GetInt("count", &count);
    EXPECT_EQ(count, 2);
    BOOL fogged = TRUE;
    effect->SetFloat("fogged", 0.0f);
    effect->GetBool("fogged", &fogged);
    EXPECT_EQ(fogged, FALSE);

    const D3DXVECTOR4 tint(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_EQ(effect->SetVector("tint", &tint), D3D_OK);
    D3DXVECTOR4 storedTint;
    effect->GetVector("tint", &storedTint);
    // The parameter is a float3, so the fourth component of the vector is dropped on the way in
    // and comes back as 0.
    EXPECT_EQ(storedTint, D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.0f));

    // bones holds 4x3 matrices, so the fourth column isn't stored. In the doubled matrix _43 is 15
    // * 2 = 30 and survives, while _44 was 32 and reads back as 0.
    const D3DXMATRIX bones[2] = {Numbered(), Numbered() * 2.0f};
    ASSERT_EQ(effect->SetMatrixArray("bones", bones, 2), D3D_OK);
    D3DXMATRIX storedBones[2];
    effect->GetMatrixArray("bones", storedBones, 2);
    EXPECT_EQ(storedBones[1]._43, 30.0f);
    EXPECT_EQ(storedBones[1]._44, 0.0f);

    const float raw[4] = {4.0f, 3.0f, 2.0f, 1.0f};
    ASSERT_EQ(effect->SetValue("g_vLight", raw, sizeof(raw)), D3D_OK);
    float rawBack[4] = {};
    ASSERT_EQ(effect->GetValue("g_vLight", rawBack, sizeof(rawBack)), D3D_OK);
    EXPECT_EQ(rawBack[0], 4.0f);
    // Eight bytes can't hold the 16 of a float4, and the call fails rather than return part of the
    // value.
    EXPECT_EQ(effect->GetValue("g_vLight", rawBack, 8), D3DERR_INVALIDCALL);
}

TEST_F(D3DXEffectTest, MismatchedCallsAreRefused)
{
    ComRef<ID3DXEffect> effect = Sky();
    const D3DXMATRIX matrix = Numbered();
    const D3DXVECTOR4 vector(1, 2, 3, 4);
    // These cases fail on the type of the parameter: a matrix for a scalar, a vector for a matrix,
    // and numbers, textures and strings exchanged.
    EXPECT_EQ(effect->SetMatrix("time", &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector("g_mWorldViewProjection", &vector), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("tex0", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("time", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetString("time", "x"), D3DERR_INVALIDCALL);
    // The remaining cases fail on their arguments: an unknown name, a null handle, a null array
    // with a nonzero count and an unknown technique.
    EXPECT_EQ(effect->SetFloat("missing", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloatArray("weights", nullptr, 4), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("Night"), D3DERR_INVALIDCALL);
}

TEST_F(D3DXEffectTest, TexturesAreHeldByTheEffect)
{
    ComRef<ID3DXEffect> effect = Sky();
    // Held as a raw pointer so that the test can read the count that Release returns at each step.
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const D3DXHANDLE tex0 = effect->GetParameterByName(nullptr, "tex0");
    ASSERT_EQ(effect->SetTexture(tex0, texture), D3D_OK);
    // Gives up the creator's reference. The 1 that is left belongs to the effect, which took its
    // own in SetTexture.
    EXPECT_EQ(texture->Release(), 1u);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(effect->GetTexture(tex0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // GetTexture adds a reference for the caller, which has to be released; the effect's own
    // remains.
    EXPECT_EQ(bound->Release(), 1u);
    // Destroying the effect drops the last reference, so the device has no managed resource left.
    effect.Reset();
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_MANAGED), 0u);
}

TEST_F(D3DXEffectTest, SharedParametersAreSharedThroughThePool)
{
    ComRef<ID3DXEffectPool> pool;
    ASSERT_EQ(D3DXCreateEffectPool(pool.Out()), D3D_OK);
    ComRef<ID3DXEffect> sky = Sky(pool.Get());
    ComRef<ID3DXEffect> car;
    // g_vLight matches the shared parameter in the sky effect by name and type, so both effects in
    // the pool use one value. g_vColour isn't marked shared and stays private.
    ASSERT_EQ(Create("shared float4 g_vLight; float4 g_vColour;\n"
                     "technique Car { pass P0 { } }",
                     car, pool.Get()),
              D3D_OK);
    // Created without a pool, so it keeps its own g_vLight although the source marks it shared.
    ComRef<ID3DXEffect> loner = Sky();

    const D3DXVECTOR4 light(0.0f, -1.0f, 0.0f, 0.0f);
    ASSERT_EQ(car->SetVector("g_vLight", &light), D3D_OK);
    D3DXVECTOR4 seen;
    sky->GetVector("g_vLight", &seen);
    EXPECT_EQ(seen, light);
    // The change made through `car` reached `sky`, but this effect still has the default from its
    // source.
    loner->GetVector("g_vLight", &seen);
    EXPECT_EQ(seen, D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f));

    ComRef<ID3DXEffectPool> effectPool;
    ASSERT_EQ(car->GetPool(effectPool.Out()), D3D_OK);
    EXPECT_EQ(effectPool.Get(), pool.Get());

    ComRef<ID3DXEffect> clash;
    std::string errors;
    // The pool already holds g_vLight as a float4, so declaring it as a float is a compile error,
    // and the message must name the parameter.
    EXPECT_EQ(
        Create("shared float g_vLight; technique T { pass P { } }", clash, pool.Get(), &errors),
        D3DXERR_INVALIDDATA);
    EXPECT_NE(errors.find("g_vLight"), std::string::npos);
}

TEST_F(D3DXEffectTest, HandlesOfAnotherEffectAreMatchedByName)
{
    ComRef<ID3DXEffect> first = Sky();
    ComRef<ID3DXEffect> second = Sky();
    const D3DXHANDLE time = first->GetParameterByName(nullptr, "time");
    // The handle belongs to `first`, but `second` finds its own parameter of that name and sets
    // it. The value in `first` stays at 0.5, which shows that the handle didn't lead back to its
    // owner.
    ASSERT_EQ(second->SetFloat(time, 3.0f), D3D_OK);
    float value = 0.0f;
    second->GetFloat("time", &value);
    EXPECT_EQ(value, 3.0f);
    first->GetFloat(time, &value);
    EXPECT_EQ(value, 0.5f);
}

TEST_F(D3DXEffectTest, UnreadableTextFailsWithAMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"technique T { pass P { }", "never closed"},
        {"technique T { pass P { } } }", "unbalanced '}'"},
        {"float4 f(float x { return x; }", "'(' is never closed"},
        {"float4x4 m; texture t;", "no technique"},
        {"", "no technique"},
        {"/* open comment\ntechnique T { pass P { } }", "unterminated comment"},
        {"string s = \"open;\ntechnique T { pass P { } }", "unterminated string"},
        {"float ; technique T { pass P { } }", "declaration without a name"},
        {"technique T { float x; }", "expected a pass"},
        {"technique T { pass P { } }\n}", "memory(2,1)"},
    };
    for (const Case& c : cases)
    {
        ComRef<ID3DXEffect> effect;
        std::string errors;
        const std::string text = c.text;
        // The empty case is sent as a single space, so the call gets a nonzero length and the
        // answer looked for is the missing technique.
        const HRESULT result = text.empty() ? Create(std::string(1, ' '), effect, nullptr, &errors)
                                            : Create(text, effect, nullptr, &errors);
        EXPECT_EQ(result, D3DXERR_INVALIDDATA) << c.text;
        // A failed compile must leave the output pointer null, not a half-built effect.
        EXPECT_EQ(effect.Get(), nullptr);
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << " gave " << errors;
    }
}

TEST_F(D3DXEffectTest, BadArgumentsAreInvalidCalls)
{
    const std::string text = "technique T { pass P { } }";
    ID3DXEffect* effect = nullptr;
    // The calls in this test spoil one argument at a time: the device here, then the source text,
    // then the output pointer. The missing error buffer isn't the cause, because other tests
    // create effects without one.
    EXPECT_EQ(D3DXCreateEffect(nullptr, text.data(), static_cast<UINT>(text.size()), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        D3DXCreateEffect(device.Get(), nullptr, 10, nullptr, nullptr, 0, nullptr, &effect, nullptr),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffect(device.Get(), text.data(), static_cast<UINT>(text.size()), nullptr,
                               nullptr, 0, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffectPool(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DXEffectTest, TextEndingInAZeroIsRead)
{
    const char text[] = "float time; technique T { pass P { } }";
    ComRef<ID3DXEffect> effect;
    // sizeof counts the terminating zero of the literal, so the length is one more than the text.
    // That zero must not be taken for a stray character.
    ASSERT_EQ(D3DXCreateEffect(device.Get(), text, sizeof(text), nullptr, nullptr, 0, nullptr,
                               effect.Out(), nullptr),
              D3D_OK);
    EXPECT_NE(effect->GetParameterByName(nullptr, "time"), nullptr);
}

TEST_F(D3DXEffectTest, DeviceLossIsRecordedAndTheDeviceHeld)
{
    ComRef<ID3DXEffect> effect = Sky();
    FxEffect* standIn = FxEffect::From(effect.Get());
    EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
    EXPECT_TRUE(standIn->IsDeviceLost());
    EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
    EXPECT_FALSE(standIn->IsDeviceLost());
    ComRef<IDirect3DDevice9> owner;
    ASSERT_EQ(effect->GetDevice(owner.Out()), D3D_OK);
    EXPECT_EQ(owner.Get(), device.Get());
    // Three holders: the fixture, the effect and `owner`, to which GetDevice added a reference.
    EXPECT_EQ(device->ReferenceCount(), 3u);
}

TEST_F(D3DXEffectTest, ResetWaitsForEffectsToBeToldOfTheLoss)
{
    // The order of calls decides the outcome. A live effect blocks Reset until OnLostDevice, and
    // OnResetDevice makes it block again, so calling both before the reset is refused just like
    // calling neither. Releasing the effect also clears the way.
    const struct
    {
        const char* name;
        std::function<void(ComRef<ID3DXEffect>&)> beforeReset;
        HRESULT result;
    } cases[] = {
        {"never told", [](ComRef<ID3DXEffect>&) {}, D3DERR_INVALIDCALL},
        {"told of the loss", [](ComRef<ID3DXEffect>& effect) { effect->OnLostDevice(); }, D3D_OK},
        {"told of the loss and the reset",
         [](ComRef<ID3DXEffect>& effect)
         {
             effect->OnLostDevice();
             effect->OnResetDevice();
         },
         D3DERR_INVALIDCALL},
        {"released", [](ComRef<ID3DXEffect>& effect) { effect.Reset(); }, D3D_OK},
    };
    for (const auto& c : cases)
    {
        ComRef<ID3DXEffect> effect = Sky();
        // Each round starts with exactly one default-pool resource, the effect's own, because the
        // effect of the round before was destroyed at the end of the loop body.
        EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 1u) << c.name;
        c.beforeReset(effect);
        // The device is marked lost and then resettable in every case, so the different results
        // come from what the effect was told.
        device->SetDeviceLost(true);
        device->SetDeviceResettable();
        D3DPRESENT_PARAMETERS parameters = device->PresentationParameters();
        EXPECT_EQ(device->Reset(&parameters), c.result) << c.name;
    }
    EXPECT_EQ(device->LiveResourceCount(D3DPOOL_DEFAULT), 0u);
}

TEST_F(D3DXEffectTest, PreprocessorLinesChooseAndShapeTheParameters)
{
    // Both line endings must give the same parameters, including the joined lines in tint and the
    // directives that end at a line break.
    for (const std::string& text : {std::string(kLightingEffect), WithCrLf(kLightingEffect)})
    {
        ComRef<ID3DXEffect> effect;
        std::string errors;
        ASSERT_EQ(Create(text, effect, nullptr, &errors), D3D_OK) << errors;
        D3DXEFFECT_DESC desc{};
        effect->GetDesc(&desc);
        EXPECT_EQ(desc.Parameters, 3u);
        float fog = 0.0f;
        ASSERT_EQ(effect->GetFloat("fogDensity", &fog), D3D_OK);
        EXPECT_EQ(fog, 0.5f);
        D3DXPARAMETER_DESC lights{};
        ASSERT_EQ(effect->GetParameterDesc("lightColours", &lights), D3D_OK);
        // The macro expands to float4 lightColours[MAX_LIGHTS], and MAX_LIGHTS within it to 3.
        // Three elements of four 4-byte floats take 48 bytes.
        EXPECT_EQ(lights.Elements, 3u);
        EXPECT_EQ(lights.Bytes, 48u);
        D3DXVECTOR4 tint;
        ASSERT_EQ(effect->GetVector("tint", &tint), D3D_OK);
        EXPECT_EQ(tint, D3DXVECTOR4(1.0f, 0.5f, 0.25f, 1.0f));
    }
}

TEST_F(D3DXEffectTest, TemplatedTypesHaveTheirDeclaredShapes)
{
    ComRef<ID3DXEffect> effect;
    std::string errors;
    ASSERT_EQ(Create("matrix<float, 4, 3> world; vector<float, 3> normal;\n"
                     "row_major matrix<int, 2, 3> cells[2]; vector<bool, 2> flags;\n"
                     "matrix plain; technique T { pass P { } }",
                     effect, nullptr, &errors),
              D3D_OK)
        << errors;
    struct Expected
    {
        const char* name;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows;
        UINT columns;
        UINT bytes;
    };
    // Each component takes 4 bytes, bools included: flags is 2 * 4 = 8 bytes, and cells is 2
    // elements * 2 rows * 3 columns * 4 = 48. A bare `matrix` stands for a 4x4 float matrix.
    const Expected expected[] = {
        {"world", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 3, 48},
        {"normal", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 12},
        {"cells", D3DXPC_MATRIX_ROWS, D3DXPT_INT, 2, 3, 48},
        {"flags", D3DXPC_VECTOR, D3DXPT_BOOL, 1, 2, 8},
        {"plain", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 64},
    };
    for (const Expected& e : expected)
    {
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect->GetParameterDesc(e.name, &desc), D3D_OK) << e.name;
        EXPECT_EQ(desc.Class, e.parameterClass) << e.name;
        EXPECT_EQ(desc.Type, e.type) << e.name;
        EXPECT_EQ(desc.Rows, e.rows) << e.name;
        EXPECT_EQ(desc.Columns, e.columns) << e.name;
        EXPECT_EQ(desc.Bytes, e.bytes) << e.name;
    }
}

TEST_F(D3DXEffectTest, HostileTextFailsToCompile)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"float a; float a;", "memory(1,16): error: redefinition of 'a'"},
        {"float4 a, b, a;", "redefinition of 'a'"},
        {"static float a = 1; float a;", "redefinition of 'a'"},
        {"#ifdef X\nfloat a;\n#endif\nfloat a;\nfloat a;", "memory(5,7): error: redefinition"},
        {"float a[65537];", "array size must be from 1 to 65536"},
        {"float a[0];", "array size must be from 1 to 65536"},
        {"float a[-1];", "array size must be from 1 to 65536"},
        {"float a[99999999999999999999];", "is not an integer constant"},
        {"float a[1e20];", "'1e20' is not an integer constant"},
        {"float a[2.5];", "'2.5' is not an integer constant"},
        {"float a[N];", "'N' is not an integer constant"},
        {"float4x4 a[65536]; float b;", "the parameters hold more than 1048576 values"},
        {"float4x4 a[40000], b[40000];", "the parameters hold more than 1048576 values"},
        {"matrix<float, 5, 4> m;", "expected a dimension from 1 to 4"},
        {"matrix<float4, 4, 4> m;", "expected a scalar type"},
        {"vector<float, 3, 1> v;", "expected '>'"},
        {"#ifdef X\nfloat a;", "'#ifdef' without #endif"},
        {"#endif", "#endif without #if"},
        {"#frobnicate", "unknown directive '#frobnicate'"},
    };
    for (const Case& c : cases)
    {
        ComRef<ID3DXEffect> effect;
        std::string errors;
        // The technique goes on a line of its own so that a directive before it ends properly. It
        // also keeps a missing technique from being the reason for failure in the declaration
        // cases.
        EXPECT_EQ(Create(c.text + "\ntechnique T { pass P { } }", effect, nullptr, &errors),
                  D3DXERR_INVALIDDATA)
            << c.text;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << " gave " << errors;
    }
    ComRef<ID3DXEffect> largest;
    // Sits exactly on both limits: 65536 elements of 16 floats are 1048576 values, or 4 MB. The
    // same array followed by one more float is refused in the table above.
    ASSERT_EQ(Create("float4x4 a[65536]; technique T { pass P { } }", largest), D3D_OK);
    D3DXPARAMETER_DESC desc{};
    largest->GetParameterDesc("a", &desc);
    EXPECT_EQ(desc.Bytes, 4u << 20);
}

TEST_F(D3DXEffectTest, NumbersPastIntRangeSaturateWhenConvertedToInt)
{
    ComRef<ID3DXEffect> effect;
    // 3e9 and -3e9 lie outside the 32-bit int range and must stop at its ends, while 0x7FFFFFFF is
    // the largest int and must come through unchanged.
    ASSERT_EQ(Create("int big = 3e9; int small = -3e9; int large = 0x7FFFFFFF; float f;\n"
                     "technique T { pass P { } }",
                     effect),
              D3D_OK);
    constexpr INT kMax = std::numeric_limits<INT>::max();
    constexpr INT kMin = std::numeric_limits<INT>::min();
    INT value = 0;
    effect->GetInt("big", &value);
    EXPECT_EQ(value, kMax);
    effect->GetInt("small", &value);
    EXPECT_EQ(value, kMin);
    effect->GetInt("large", &value);
    EXPECT_EQ(value, kMax);
    // NaN has no nearest integer, so it converts to 0 and not to either end of the range.
    effect->SetFloat("big", std::nanf(""));
    effect->GetInt("big", &value);
    EXPECT_EQ(value, 0);
    // f stays a float parameter, so here the conversion and its limit apply when GetInt reads the
    // value.
    effect->SetFloat("f", -1e20f);
    effect->GetInt("f", &value);
    EXPECT_EQ(value, kMin);
    // Conversion truncates toward zero, giving -7 where rounding down or to nearest would give -8.
    effect->SetFloat("f", -7.75f);
    effect->GetInt("f", &value);
    EXPECT_EQ(value, -7);
}
