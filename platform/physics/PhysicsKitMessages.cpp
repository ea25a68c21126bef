/*
 * Stores the text of a refusal and returns false, so a caller can report and fail in one
 * statement.
 */
#include "platform/physics/PhysicsKitMessages.h"

bool PhysicsKitMessages::RefuseNonFinite(const char* call)
{
    return Refuse(std::string(call) + ": refused a value that is not finite.");
}

bool PhysicsKitMessages::Refuse(std::string message)
{
    Report(std::move(message));
    return false;
}
