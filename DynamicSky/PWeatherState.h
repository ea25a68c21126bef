#pragma once
// One weather state of a weather list; the sky copies it whole as its current
// weather. Fields in the order of the weather list file.

#include <string>

struct PWeatherState
{
    // The blend timer's limit, and the length of the fade-out at the end.
    float fadeTime = 0.0f;
    float baseDuration = 0.0f;
    // Relative spread of the duration.
    float spread = 0.0f;
    // File name of the cloud set shown, as the sky description lists it.
    std::string cloudSet;
    int value1 = 0;
    int value2 = 0;
    float value3 = 0.0f;
    float value4 = 0.0f;
    int value5 = 0;
    float value6 = 0.0f;
    int value7 = 0;
    int value8 = 0;
    // Non-zero: the sky's colours blend towards greys and its layers fade.
    int overcast = 0;
    // Chance, 0 to 1, that the state is accepted when drawn.
    float probability = 0.0f;
    int value9 = 0;

    bool IsOvercast() const { return overcast != 0; }
};
