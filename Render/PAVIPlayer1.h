#pragma once
// The second video player (g_AVIPlayer1): the first player's design, always
// with its sound track, listed as "video1" (texture name "VIDEO1").

#include "Render/PAVIPlayer.h"

class CPAVIPlayer1 : public CPAVIPlayer
{
public:
    CPAVIPlayer1();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    HRESULT Open(const std::string& file);
};
