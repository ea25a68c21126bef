#pragma once
// Plays the host's part for the career at start-up: makes the one career
// state, sets g_GameState and loads the top-seven lists saved by an earlier
// run ("Data\scores.dat" of the current game folder). The previous
// g_GameState is put back when the object ends.

#include "career/PGameState.h"
#include "core/Globals.h"

class CareerHost
{
public:
    CareerHost() : m_previous(g_GameState)
    {
        g_GameState = &m_state;
        m_state.LoadScores();
    }
    ~CareerHost() { g_GameState = m_previous; }
    CareerHost(const CareerHost&) = delete;
    CareerHost& operator=(const CareerHost&) = delete;

    CPGameState& State() { return m_state; }

private:
    CPGameState m_state;
    CPGameState* m_previous;
};
