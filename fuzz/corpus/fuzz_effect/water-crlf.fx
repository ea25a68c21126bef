#define SCALE 2 * \
    (1 + 1)
#ifndef SCALE
float scale = 1;
#endif
float scale[SCALE];
matrix<float, 4, 3> world;
vector<int, 2> cell = {1, 2};
technique T
{
    pass P { }
}
