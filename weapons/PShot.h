#pragma once
// The base of every shot: a short-lived game object started at a position
// with a direction, a value (the shooter's damage, or -1 for "use your own")
// and an optional sound that plays when it starts. Shots are started by name
// through the effect pool, which clones a registered prototype or reuses an
// idle instance of the same name.
//
// Set up from a text parameter list whose last element is the sound
// specification: a file name, optionally followed by ",2d" or ",3d"; "none"
// means no sound.

#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>
#include <vector>

class CNSound;
class CPRenderObject;

class CPShot : public CPGameObject
{
public:
    explicit CPShot(std::string name);
    ~CPShot() override;
    CPShot(const CPShot&) = delete;
    CPShot& operator=(const CPShot&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // A new instance of the same effect, set up as this one; empty when the
    // kind cannot be copied.
    virtual void Clone(CPRefPtrT<CPShot>& copy) const = 0;
    // Whether the shot is still running.
    virtual bool IsAlive() = 0;
    // The effect name given to the constructor (the game-object name is
    // "CPShot").
    virtual const std::string& GetName() const;
    // Loads the sound named by the last element; false for an empty list.
    virtual bool Setup(const std::vector<std::string>& parameters);
    // Stores the start, turns the shot's (0, -1, 0) axis onto the direction
    // and plays the sound. The base ignores the owner and the extra pointer.
    virtual void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                       CPRefPtrT<CPGameObject> owner, void* extra);
    // Runs the shot on by `seconds`; the effect pool's frame pass calls it
    // once per frame for every started instance. The base does nothing.
    virtual void Advance(float seconds);

    const D3DXVECTOR3& GetShotPosition() const { return m_shotPosition; }
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    float GetValue() const { return m_value; }
    CNSound* GetSound() const;
    const std::string& GetSoundName() const { return m_soundName; }
    bool IsSound2D() const { return m_sound2D; }
    CPRenderObject* GetShotRenderObject() const;

    // The parameter list given to Setup, kept so a clone can be set up alike.
    const std::vector<std::string>& GetParameters() const { return m_parameters; }

protected:
    void SetShotPosition(const D3DXVECTOR3& position) { m_shotPosition = position; }
    void SetValue(float value) { m_value = value; }
    // The rotation that turns (0, -1, 0) onto the unit vector `n`; the
    // identity for a zero or non-finite direction, a half turn for (0, 1, 0).
    static D3DXQUATERNION RotationOnto(const D3DXVECTOR3& n);

private:
    void LoadSound(const std::string& specification);
    void PlaySound(const D3DXVECTOR3& position);

    D3DXVECTOR3 m_shotPosition;
    D3DXVECTOR3 m_direction;
    std::string m_shotName;
    CPHeldRef<CNSound> m_sound;
    std::string m_soundName;
    float m_value = -1.0f;
    bool m_sound2D = false;
    CPRefPtrT<CPRenderObject> m_renderObject;
    std::vector<std::string> m_parameters;
};
