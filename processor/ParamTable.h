#pragma once

#include <vector>

namespace veltra
{
enum ParamKind : int { Float = 0, Bool = 1, Choice = 2, Int = 3 };

enum ParamFormat : int
{
    Percent = 0, SignedPercent = 1, Decibels = 2, Hertz = 3, LowCutHertz = 4, HighCutHertz = 5,
    Milliseconds = 6, Seconds = 7, Pan = 8, Degrees = 9, Plain = 10, LfoRate = 11, DelayRatio = 12,
    Warmth = 13, Bits = 14, Downsample = 15, SmoothMs = 16, SpeedWords = 17, EnvSpeedMs = 18,
    MasterLowCut = 19, MasterHighCut = 20, Tilt = 21
};

// One row of the parameter table; all texts are string literals (UTF-8).
struct ParamSpec
{
    const char* id;
    const char* name;        // English name the host shows
    const char* label;       // editor label; "" for the Motion steps
    int kind;                // ParamKind
    float minValue;
    float maxValue;
    float defaultValue;      // choice index for a choice, 0 or 1 for a switch
    float centreValue;       // value at the middle of the 0..1 range; 0 = linear
    int format;              // ParamFormat
    const char* choices;     // choice names joined by '|', or nullptr
};

// The 143 parameters in table order, built once.
const std::vector<ParamSpec>& getParamSpecs();

} // namespace veltra
