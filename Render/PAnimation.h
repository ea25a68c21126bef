#pragma once
// A vertex animation: frames of complete vertex and index sets shown one
// after the other, each for the frame time, and the box around all of them.
// Entered in the animation manager's map under its name while it lives.
//
// Frame records stay where they are for the animation's whole life: loading
// again rewrites the records in place and keeps any surplus ones from an
// earlier, longer load, so a pointer to a frame held by an animated object
// never dangles.

#include "Render/PAnimationFrame.h"
#include "core/PObject.h"
#include "core/POrientedBox.h"

#include <deque>
#include <string>

class CPDataFile;

class CPAnimation : public CPObject
{
public:
    // The duration value of a block counts in 1/2400 seconds.
    static constexpr float kDurationUnitsPerSecond = 2400.0f;

    explicit CPAnimation(const std::string& name);
    ~CPAnimation() override;
    CPAnimation(const CPAnimation&) = delete;
    CPAnimation& operator=(const CPAnimation&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Reads an animation block from the file's read position, little-endian:
    // frame count, duration value, then per frame the vertex count, the
    // vertices, the index count and the indices. Every vertex takes the scene
    // loader's vertex colour as its diffuse colour. No count is taken beyond
    // what the bytes left in the file can hold. Always true.
    bool Load(CPDataFile& file);

    const std::string& GetName() const { return m_name; }
    float GetLength() const { return m_length; }
    int GetFrameCount() const { return m_frameCount; }
    float GetFrameTime() const { return m_frameTime; }
    // The frame at `index`, or null outside 0 .. frame count - 1.
    const CPAnimationFrame* GetFrame(int index) const;
    // Centre and half extents span every vertex of every frame (zero when
    // there is none).
    const CPOrientedBox& GetBox() const { return m_box; }

private:
    void ReadFrame(CPDataFile& file, CPAnimationFrame& frame) const;
    void UpdateBox();

    std::string m_name;
    float m_length = 0.0f;
    int m_frameCount = 0;
    float m_frameTime = 0.0f;
    std::deque<CPAnimationFrame> m_frames;
    CPOrientedBox m_box;
};
