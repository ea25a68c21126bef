// Feeds arbitrary bytes to the chase camera as a car's XML description: the
// camera keys are read from the parsed text, and a camera follows a car in
// each mode and each automatic choice, at a few attitudes and speeds, for a
// few frames. Every view's vectors and matrices stay finite.

#include "level/PCamera.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckView(const CPPerspectiveCamera& view)
{
    Check(IsFiniteVector(view.GetEye()) && IsFiniteVector(view.GetTarget()) &&
          IsFiniteVector(view.GetUp()));
    for (const D3DXMATRIX* m : {&view.GetViewMatrix(), &view.GetViewProjectionMatrix()})
        for (int i = 0; i < 16; ++i)
            Check(std::isfinite(m->m[i / 4][i % 4]));
}

class FuzzCar : public CPObject, public CPCameraTarget
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(FuzzCar); }
    std::string GetTypeName() const override { return "FuzzCar"; }
    bool GetCameraTargetState(CPCameraTargetState& out) const override
    {
        out = state;
        return true;
    }

    CPCameraTargetState state;
};

void Drive(const CPCameraSettings& settings, int mode, int choice, std::size_t size)
{
    CPCamera camera;
    FuzzCar car;
    camera.SetSettings(settings);
    camera.SetTarget(&car);
    const float tilt = static_cast<float>(size % 7) * 0.5f;
    car.state.rotation = {std::sin(tilt), 0.0f, std::sin(tilt * 0.3f), std::cos(tilt)};
    car.state.velocity = {static_cast<float>(size % 50), 3.0f, 0.0f};
    car.state.slide = 1.0f;
    car.state.steering = 0.5f;
    Check(camera.SetMode(mode));
    CPCameraFollowInputs inputs;
    inputs.automaticChoice = choice;
    inputs.rolling = size % 2 == 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        inputs.rotationClock = static_cast<float>(frame);
        camera.Follow(inputs);
        CPCameraFrame values;
        values.frameTime = 0.05f * static_cast<float>(frame);
        values.finished = frame == 4;
        camera.Update(values);
        CheckView(camera.GetMainView());
        CheckView(camera.GetSecondView());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TiXmlDocument document;
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    CPCameraSettings settings;
    settings.ReadPlayerKeys(document);
    for (int mode = 0; mode < 3; ++mode)
        for (int choice = 0; choice < 3; ++choice)
            Drive(settings, mode, choice, size);
    return 0;
}
