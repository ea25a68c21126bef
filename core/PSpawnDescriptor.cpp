/*
 * Copies, moves and ends linked chains of descriptors in loops. CopyOwnFields carries every field
 * except next, so each caller decides what happens to the rest of the chain.
 */
#include "core/PSpawnDescriptor.h"

#include <utility>

CPSpawnDescriptor::CPSpawnDescriptor(const CPSpawnDescriptor& other)
{
    CopyOwnFields(other);
    next = CopySpawnChain(other.next.get());
}

CPSpawnDescriptor& CPSpawnDescriptor::operator=(const CPSpawnDescriptor& other)
{
    if (this == &other)
        return *this;
    // The copy comes before any change because other may be a link of this very chain: with A, B,
    // C linked in that order, assigning B to A copies C first, and B is freed only when next is
    // replaced.
    std::unique_ptr<CPSpawnDescriptor> chain = CopySpawnChain(other.next.get());
    CopyOwnFields(other);
    next = std::move(chain);
    return *this;
}

CPSpawnDescriptor& CPSpawnDescriptor::operator=(CPSpawnDescriptor&& other)
{
    if (this == &other)
        return *this;
    // Detaching the chain first lets it outlive other, which replacing next destroys when other is
    // a link of this chain.
    std::unique_ptr<CPSpawnDescriptor> chain = std::move(other.next);
    CopyOwnFields(other);
    next = std::move(chain);
    return *this;
}

// Ends the chain link by link: each link is cut off before it ends.
CPSpawnDescriptor::~CPSpawnDescriptor()
{
    while (next != nullptr)
        next = std::move(next->next);
}

std::size_t CPSpawnDescriptor::ChainLength() const
{
    std::size_t length = 0;
    for (const CPSpawnDescriptor* link = this; link != nullptr; link = link->next.get())
        ++length;
    return length;
}

void CPSpawnDescriptor::CopyOwnFields(const CPSpawnDescriptor& other)
{
    typeName = other.typeName;
    position = other.position;
    velocity = other.velocity;
    parameterVector = other.parameterVector;
    thirdParameter = other.thirdParameter;
    secondParameter = other.secondParameter;
    firstParameter = other.firstParameter;
    flag = other.flag;
    secondFlag = other.secondFlag;
    count = other.count;
    hitCallback = other.hitCallback;
    object = other.object;
}

std::unique_ptr<CPSpawnDescriptor> CopySpawnChain(const CPSpawnDescriptor* first)
{
    std::unique_ptr<CPSpawnDescriptor> copy;
    // tail points at the empty pointer that takes the next link: copy itself at first, then next
    // of the link just added.
    std::unique_ptr<CPSpawnDescriptor>* tail = &copy;
    for (const CPSpawnDescriptor* link = first; link != nullptr; link = link->next.get())
    {
        auto single = std::make_unique<CPSpawnDescriptor>();
        single->CopyOwnFields(*link);
        *tail = std::move(single);
        tail = &(*tail)->next;
    }
    return copy;
}
