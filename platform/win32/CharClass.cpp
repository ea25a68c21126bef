#include "platform/win32/CharClass.h"

BOOL IsCharAlphaNumericA(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    const bool digit = byte >= '0' && byte <= '9';
    return letter || digit ? TRUE : FALSE;
}
