#pragma once
// The camera the culling tests look through: at the origin, looking along +x
// with z up, 70 degrees high on a 640 x 480 screen, from 1 to 1000 units.

#include "Render/PPerspectiveCamera.h"
#include "core/ConfigSettings.h"

inline void PlaceCullingCamera(CPPerspectiveCamera& camera)
{
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    camera.SetEye({0.0f, 0.0f, 0.0f});
    camera.SetTarget({1.0f, 0.0f, 0.0f});
    camera.SetUp({0.0f, 0.0f, 1.0f});
    camera.SetFieldOfView(1.2217305f);
    camera.SetNear(1.0f);
    camera.SetFar(1000.0f);
    camera.MarkViewDirty();
    camera.MarkProjectionDirty();
    camera.Update();
}
