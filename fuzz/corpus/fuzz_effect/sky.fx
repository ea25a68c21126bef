// Sky dome with a glow pass.
shared float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
shared float4 g_vLight < string UIName = "Light"; > = {0.0f, 0.0f, 1.0f, 0.0f};
float time = 0.5;
texture tex0;
sampler Sampler0 = sampler_state { Texture = <tex0>; MinFilter = Linear; };

struct VS_OUTPUT { float4 Pos : POSITION; float2 Tex : TEXCOORD0; };

VS_OUTPUT VS(float4 pos : POSITION, float2 tex : TEXCOORD0)
{
    VS_OUTPUT output;
    output.Pos = mul(pos, g_mWorldViewProjection);
    output.Tex = tex * time;
    return output;
}

float4 PS(VS_OUTPUT input) : COLOR { return tex2D(Sampler0, input.Tex); }

technique Sky < string Mode = "day"; >
{
    pass Dome { VertexShader = compile vs_1_1 VS(); PixelShader = compile ps_1_1 PS(); }
    pass Glow { AlphaBlendEnable = true; }
}
