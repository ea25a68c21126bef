/*
 * Builds and copies emission records so that no two share a chain: both constructors copy it
 * through CopySpawnChain, and copy assignment combines the copy constructor with the defaulted
 * move assignment.
 */
#include "Render/PEmissionRecord.h"

#include <utility>

// The chain begins at the descriptor's next link, so the descriptor itself is not part of it.
CPEmissionRecord::CPEmissionRecord(const CPSpawnDescriptor& descriptor, float yawRadians)
    : position(descriptor.position), velocity(descriptor.velocity),
      parameterVector(descriptor.parameterVector), secondParameter(descriptor.secondParameter),
      thirdParameter(descriptor.thirdParameter), firstParameter(descriptor.firstParameter),
      flag(descriptor.flag), yaw(yawRadians), secondFlag(descriptor.secondFlag),
      chain(CopySpawnChain(descriptor.next.get())), count(descriptor.count),
      hitCallback(descriptor.hitCallback), object(descriptor.object)
{
}

CPEmissionRecord::CPEmissionRecord(const CPEmissionRecord& other)
    : position(other.position), velocity(other.velocity), parameterVector(other.parameterVector),
      secondParameter(other.secondParameter), thirdParameter(other.thirdParameter),
      firstParameter(other.firstParameter), flag(other.flag), yaw(other.yaw),
      secondFlag(other.secondFlag), chain(CopySpawnChain(other.chain.get())), count(other.count),
      hitCallback(other.hitCallback), object(other.object)
{
}

CPEmissionRecord& CPEmissionRecord::operator=(const CPEmissionRecord& other)
{
    // The copy is complete before this record changes, so self-assignment works. Without std::move
    // the next statement would call this same operator again without end.
    CPEmissionRecord copy(other);
    *this = std::move(copy);
    return *this;
}
