#define MAX_LIGHTS 4
#define USE_FOG
#define LIGHT(n) float4 lightColour##n : LIGHTCOLOUR##n

shared float4x4 g_mWorld : WORLD;
float4 lights[MAX_LIGHTS] : LIGHTS;
#ifdef USE_FOG
float fogDensity = 0.02;
#else
float fogDensity = 0;
#endif
#if MAX_LIGHTS > 2 && !defined(LOW_DETAIL)
int lightCount = MAX_LIGHTS;
#elif defined(LOW_DETAIL)
int lightCount = 1;
#endif
bool shiny = true;
row_major float4x3 bones[2] : BONES;
texture tex0 : DIFFUSEMAP;
texture tex1;
string label = "car";

technique Paint { pass Base { Lighting = true; } pass Gloss { } }
technique Fallback { pass { } }
