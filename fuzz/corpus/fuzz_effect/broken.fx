#if 1
float a[65537];
#else
float a;
float4x4 b[65536], c[2];
#endif
int big = 99999999999999999999;
technique T { pass P { } }
