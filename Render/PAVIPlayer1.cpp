#include "Render/PAVIPlayer1.h"

CPAVIPlayer1::CPAVIPlayer1() : CPAVIPlayer(Names{"video1", "VIDEO1", "PAVIPlayer1"}) {}

unsigned int CPAVIPlayer1::GetInstanceSize() const
{
    return sizeof(CPAVIPlayer1);
}

std::string CPAVIPlayer1::GetTypeName() const
{
    return "CPAVIPlayer1";
}

HRESULT CPAVIPlayer1::Open(const std::string& file)
{
    return CPAVIPlayer::Open(file, false);
}
