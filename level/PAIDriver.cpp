#include "level/PAIDriver.h"

#include "level/PLine.h"

void CPAIDriver::Reset()
{
    m_line = nullptr;
    m_stuckTime = 0.0f;
    m_reverseTime = 0.0f;
}

CPAIInputs CPAIDriver::Step(const CPAICarState&, const std::vector<CPLine*>&, bool, float, float,
                            float)
{
    return {};
}
