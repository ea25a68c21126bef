/*
 * Builds the state a device starts from and answers which state codes exist and what they
 * currently hold. The render-state table serves twice: Defaults copies its values, and
 * IsRenderState searches it for known codes, so adding or removing an entry changes both. Stage
 * and sampler defaults come from functions, and their codes are tested separately from those
 * values. The device checks codes here before it indexes the arrays, while the readers here use
 * at(), which throws on an index past the end. Transforms and lights sit in maps, where a missing
 * entry reads as identity or as disabled.
 */
#include "platform/d3d9/D3DDeviceState.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{

constexpr DWORD kTrue = TRUE;
constexpr DWORD kFalse = FALSE;
constexpr DWORD kAllBits = 0xFFFFFFFFu;
// One bit each for red, green, blue and alpha: 1 + 2 + 4 + 8 = 15.
constexpr DWORD kAllColours = 0xF;

// Every render state with its documented default, except D3DRS_ZENABLE,
// which follows the automatic depth buffer.
constexpr std::pair<D3DRENDERSTATETYPE, DWORD> kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, kTrue},
    {D3DRS_ALPHATESTENABLE, kFalse},
    {D3DRS_LASTPIXEL, kTrue},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, kFalse},
    {D3DRS_ALPHABLENDENABLE, kFalse},
    {D3DRS_FOGENABLE, kFalse},
    {D3DRS_SPECULARENABLE, kFalse},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, FloatToDWORD(0.0f)},
    {D3DRS_FOGEND, FloatToDWORD(1.0f)},
    {D3DRS_FOGDENSITY, FloatToDWORD(1.0f)},
    {D3DRS_RANGEFOGENABLE, kFalse},
    {D3DRS_STENCILENABLE, kFalse},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, kAllBits},
    {D3DRS_STENCILWRITEMASK, kAllBits},
    {D3DRS_TEXTUREFACTOR, kAllBits},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, kTrue},
    {D3DRS_LIGHTING, kTrue},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, kTrue},
    {D3DRS_LOCALVIEWER, kTrue},
    {D3DRS_NORMALIZENORMALS, kFalse},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, FloatToDWORD(1.0f)},
    {D3DRS_POINTSIZE_MIN, FloatToDWORD(1.0f)},
    {D3DRS_POINTSPRITEENABLE, kFalse},
    {D3DRS_POINTSCALEENABLE, kFalse},
    {D3DRS_POINTSCALE_A, FloatToDWORD(1.0f)},
    {D3DRS_POINTSCALE_B, FloatToDWORD(0.0f)},
    {D3DRS_POINTSCALE_C, FloatToDWORD(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, kTrue},
    {D3DRS_MULTISAMPLEMASK, kAllBits},
    {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE},
    {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, FloatToDWORD(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, kFalse},
    {D3DRS_COLORWRITEENABLE, kAllColours},
    {D3DRS_TWEENFACTOR, FloatToDWORD(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_SCISSORTESTENABLE, kFalse},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, kFalse},
    {D3DRS_MINTESSELLATIONLEVEL, FloatToDWORD(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, FloatToDWORD(1.0f)},
    {D3DRS_ADAPTIVETESS_X, FloatToDWORD(0.0f)},
    {D3DRS_ADAPTIVETESS_Y, FloatToDWORD(0.0f)},
    {D3DRS_ADAPTIVETESS_Z, FloatToDWORD(1.0f)},
    {D3DRS_ADAPTIVETESS_W, FloatToDWORD(0.0f)},
    {D3DRS_ENABLEADAPTIVETESSELLATION, kFalse},
    {D3DRS_TWOSIDEDSTENCILMODE, kFalse},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, kAllColours},
    {D3DRS_COLORWRITEENABLE2, kAllColours},
    {D3DRS_COLORWRITEENABLE3, kAllColours},
    {D3DRS_BLENDFACTOR, kAllBits},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_WRAP8, 0},
    {D3DRS_WRAP9, 0},
    {D3DRS_WRAP10, 0},
    {D3DRS_WRAP11, 0},
    {D3DRS_WRAP12, 0},
    {D3DRS_WRAP13, 0},
    {D3DRS_WRAP14, 0},
    {D3DRS_WRAP15, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, kFalse},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Listed one by one because the codes have gaps: D3DTSS_TEXCOORDINDEX is 11 and the next,
// D3DTSS_BUMPENVLSCALE, is 22. A range test would let the codes between them through.
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,        D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,      D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,      D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00,   D3DTSS_BUMPENVMAT01,
    D3DTSS_BUMPENVMAT10,   D3DTSS_BUMPENVMAT11,
    D3DTSS_TEXCOORDINDEX,  D3DTSS_BUMPENVLSCALE,
    D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,      D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,      D3DTSS_CONSTANT,
};

std::array<DWORD, D3DTSS_COUNT> StageDefaults(DWORD stage)
{
    // The array is indexed by state code, so slots in the gaps exist but stay zero. The
    // bump-mapping values and the constant are not set below either; their zero bits also read as
    // 0.0f.
    std::array<DWORD, D3DTSS_COUNT> states{};
    // Only stage 0 is on at first; a disabled colour operation ends the chain at stage 1.
    states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    // Selecting argument 1 takes alpha from the texture alone, while colour is multiplied with the
    // current value.
    states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the coordinate set of its own number, so stage 3 starts with set 3. This
    // and the two operations are why the function needs the stage.
    states[D3DTSS_TEXCOORDINDEX] = stage;
    states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    return states;
}

std::array<DWORD, D3DSAMP_COUNT> SamplerDefaults()
{
    // States not named below, such as the border colour, start at zero. No sampler differs from
    // another, so Defaults can fill the whole array with one result.
    std::array<DWORD, D3DSAMP_COUNT> states{};
    states[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    states[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    states[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    states[D3DSAMP_MAXANISOTROPY] = 1;
    return states;
}

D3DMATRIX Identity()
{
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

} // namespace

D3DDeviceState D3DDeviceState::Defaults(UINT width, UINT height, bool autoDepthStencil)
{
    // What is not assigned below keeps its initialiser: no lights or transforms, nothing bound, a
    // zero material and no active effect.
    D3DDeviceState state;
    for (const auto& [renderState, value] : kRenderStateDefaults)
    {
        state.renderStates[renderState] = value;
    }
    // The table leaves this state out, so without this line it would stay 0, which is D3DZB_FALSE,
    // even with an automatic depth buffer.
    state.renderStates[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    for (DWORD stage = 0; stage < D3DMAXTEXTURESTAGES; ++stage)
    {
        state.stageStates[stage] = StageDefaults(stage);
    }
    state.samplerStates.fill(SamplerDefaults());
    // The viewport holds a size and the scissor rectangle holds edges; they agree because both
    // start at 0. For 800 x 600 the viewport is 800 wide and the scissor's right edge is 800.
    state.viewport = {0, 0, width, height, 0.0f, 1.0f};
    state.scissorRect = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    return state;
}

bool D3DDeviceState::IsRenderState(D3DRENDERSTATETYPE state)
{
    // D3DRS_ZENABLE is named apart because the table does not contain it.
    return state == D3DRS_ZENABLE ||
           std::any_of(std::begin(kRenderStateDefaults), std::end(kRenderStateDefaults),
                       [state](const auto& entry) { return entry.first == state; });
}

bool D3DDeviceState::IsStageState(D3DTEXTURESTAGESTATETYPE type)
{
    return std::find(std::begin(kStageStates), std::end(kStageStates), type) !=
           std::end(kStageStates);
}

bool D3DDeviceState::IsSamplerState(D3DSAMPLERSTATETYPE type)
{
    // Sampler codes have no gaps, so a range is enough. They begin at 1, which leaves slot 0 of
    // each sampler's array unused.
    return type >= D3DSAMP_ADDRESSU && type < D3DSAMP_COUNT;
}

float D3DDeviceState::RenderStateFloat(D3DRENDERSTATETYPE state) const
{
    // Direct3D 9 passes float states as the bits of the float, 1.0f as 0x3F800000, so they need
    // converting back and not a numeric cast.
    return DWORDToFloat(RenderState(state));
}

DWORD D3DDeviceState::StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // An index past either array throws std::out_of_range; a code in a gap does not throw and
    // reads as 0.
    return stageStates.at(stage).at(type);
}

DWORD D3DDeviceState::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    return samplerStates.at(sampler).at(type);
}

D3DMATRIX D3DDeviceState::Transform(D3DTRANSFORMSTATETYPE state) const
{
    const auto found = transforms.find(state);
    return found != transforms.end() ? found->second : Identity();
}

bool D3DDeviceState::LightEnabled(DWORD index) const
{
    const auto found = lights.find(index);
    // An index that was never set counts as off, whereas D3DDevice::GetLightEnable reports an
    // error for it.
    return found != lights.end() && found->second.enabled;
}
