#include "level/PLevel.h"

void CPLevel::InitRaceProgress() {}

void CPLevel::UpdateProgress() {}

void CPLevel::UpdateRaceTimes() {}
