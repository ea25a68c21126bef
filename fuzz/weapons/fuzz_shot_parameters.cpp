// Feeds arbitrary text to the effect parameter lists: the input is split at
// line breaks into a list (bounded in count and length), handed to every shot
// kind's Setup and to the lightning's, and to the effect pool's Register. A
// shot that accepts its list is started with numbers taken from the input
// and run a few frames without a level; its position and direction stay
// finite and the pool never holds more running instances than its cap.

#include "core/Globals.h"
#include "weapons/PEffectPool.h"
#include "weapons/PLightning.h"
#include "weapons/PShot.h"
#include "weapons/ShotParameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t kMaxElements = 16;
constexpr std::size_t kMaxElementLength = 64;
constexpr int kFrames = 8;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= text.size() && list.size() < kMaxElements)
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        list.push_back(text.substr(start, std::min(end - start, kMaxElementLength)));
        start = end + 1;
    }
    return list;
}

// Six floats from the input's last bytes (any bit pattern, NaN included).
void ReadStart(const std::uint8_t* data, std::size_t size, D3DXVECTOR3& position,
               D3DXVECTOR3& direction)
{
    float numbers[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    if (size >= sizeof numbers)
        std::memcpy(numbers, data + size - sizeof numbers, sizeof numbers);
    position = D3DXVECTOR3(numbers[0], numbers[1], numbers[2]);
    direction = D3DXVECTOR3(numbers[3], numbers[4], numbers[5]);
}

void RunShot(CPShot& shot, const D3DXVECTOR3& position, const D3DXVECTOR3& direction)
{
    float shooterSpeed = direction.x;
    shot.Start(&position, &direction, position.y, {}, &shooterSpeed);
    for (int k = 0; k < kFrames && shot.IsAlive(); ++k)
    {
        shot.Advance(1.0f / 60.0f);
        Check(IsFiniteVector(shot.GetShotPosition()));
        Check(IsFiniteVector(shot.GetDirection()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> list = SplitLines(text);
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction;
    ReadStart(data, size, position, direction);
    g_FrameTime = 1.0f / 60.0f;

    for (const char* kind : {"projectile", "rocket", "explosion", "visual"})
    {
        std::vector<std::string> kindList = list;
        kindList[0] = kind;
        CPRefPtrT<CPShot> shot = CreateShot("fuzz", kindList);
        if (CPShot* made = shot.Get())
        {
            shot = nullptr;
            RunShot(*made, position, direction);
            delete made;
        }
    }

    {
        CPLightning lightning("fuzz");
        if (lightning.Setup(list))
        {
            lightning.Start(&position, &direction, 10.0f, {}, nullptr);
            Check(IsFiniteVector(lightning.GetShotPosition()));
            Check(!lightning.IsAlive());
        }
    }

    CPEffectPool pool;
    CPEffectPool* previous = g_EffectPool;
    g_EffectPool = &pool;
    if (pool.Register("fuzz", list))
    {
        for (std::size_t k = 0; k < CPEffectPool::kMaxLiveInstances + 2; ++k)
            pool.Play("fuzz", position, direction, -1.0f, {}, nullptr);
        Check(pool.CountActive("fuzz") <= CPEffectPool::kMaxLiveInstances);
        pool.Update(1.0f / 60.0f);
    }
    pool.Clear();
    g_EffectPool = previous;
    return 0;
}
