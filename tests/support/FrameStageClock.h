#pragma once
// Told as each stage of the test host's frame ends, in frame order, so a
// benchmark can split a frame's cost among its stages. The host calls it only
// when one is installed.

class FrameStageClock
{
public:
    enum class Stage
    {
        kOpponents, // the opponents' manager and the player's driver
        kPhysics,
        kLevelTick, // the race rules, the camera, the cull and the queue
        kEffects,   // the effect pool's pass (and the part animations, when run)
        kScreens,   // the interface screens' submit
        kSky,
        kFill, // the queue's batches filled
        kDraw, // the view slots drawn and the queue's frame ended
        kReferee,
        kCount
    };

    virtual ~FrameStageClock() = default;
    virtual void StageEnded(Stage stage) = 0;
};
