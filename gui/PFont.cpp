/*
 * Reports the font class's name and object size through CPObject's virtuals.
 */
#include "gui/PFont.h"

unsigned int CPFont::GetInstanceSize() const
{
    return sizeof(CPFont);
}

std::string CPFont::GetTypeName() const
{
    return "CPFont";
}
