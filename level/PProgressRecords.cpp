#include "level/PProgressRecords.h"

#include <algorithm>

void CPProgressRecords::EnterFinisher(std::int32_t id)
{
    if (std::find(finishingOrder.begin(), finishingOrder.end(), id) != finishingOrder.end())
        return;
    const auto empty = std::find(finishingOrder.begin(), finishingOrder.end(), -1);
    if (empty != finishingOrder.end())
        *empty = id;
}
