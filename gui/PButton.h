#pragma once
// A window with three looks read from three window lines: normal, hover and
// pressed. The button draws, and is hit-tested, through the window of its
// current state; it takes the name, position and visibility of its normal
// window. The button owns its state windows.

#include "gui/PWindow.h"

#include <array>
#include <memory>

class CPButton : public CPWindow
{
public:
    enum State : int
    {
        kNormal = 0,
        kHover = 1,
        kPressed = 2,
    };
    static constexpr int kStateCount = 3;

    explicit CPButton(CPInterface* owner);
    ~CPButton() override;
    CPButton(const CPButton&) = delete;
    CPButton& operator=(const CPButton&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPButton".
    std::string GetTypeName() const override;

    // State normal, the owner's quad mesh rebuilt, then the flag.
    void SetEnabled(bool enabled) override;
    // The normal window's hit test.
    bool HitTest(float px, float py) const override;
    // A button reads its three state lines in the place of one window line.
    bool Read(CPTextReader& reader, float textureWidth, float textureHeight) override;
    // Resets the state to normal and reads the normal, hover and pressed
    // window lines in that order.
    virtual bool ReadStates(CPTextReader& reader, float textureWidth, float textureHeight);
    // Those of the current state's window.
    const Vertices& GetVertices() const override;
    const Indices& GetIndices() const override;
    // State normal, then the flag.
    void SetVisible(bool visible) override;
    bool OnMouseOver(float px, float py) override;
    bool OnMouseOut(float px, float py) override;
    bool OnMouseDown(int button, float px, float py) override;
    bool OnClick(int button, float px, float py) override;

    int GetState() const { return m_state; }
    // The window of a state, or null before the states are read.
    CPWindow* GetStateWindow(int state) const;

private:
    std::array<std::unique_ptr<CPWindow>, kStateCount> m_stateWindows;
    int m_state = kNormal;
};
