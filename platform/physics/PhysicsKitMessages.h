#pragma once

#include <string>
#include <utility>

// The kit's latest message: why a pool gave out nothing or why a call refused the values it was
// given. A message never stops anything.
class PhysicsKitMessages
{
public:
    void Report(std::string message) { m_Last = std::move(message); }
    // Reports that the named call refused a value that is not finite; false, for the call to
    // return.
    bool RefuseNonFinite(const char* call);
    // Reports the message; false, for the call to return.
    bool Refuse(std::string message);

    // Empty until the first message.
    const std::string& GetLast() const { return m_Last; }

private:
    std::string m_Last;
};
