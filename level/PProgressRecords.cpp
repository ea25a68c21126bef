/*
 * Keeps the finishing order, where -1 marks a free place and places fill from the front.
 */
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

int CPProgressRecords::PlaceOf(std::int32_t id) const
{
    const auto found = std::find(finishingOrder.begin(), finishingOrder.end(), id);
    // The index is the place: in {7, 3, -1}, id 3 gives 1.
    return found == finishingOrder.end() ? -1 : static_cast<int>(found - finishingOrder.begin());
}
