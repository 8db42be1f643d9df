#include "Module.h"

#include <algorithm>
#include <cmath>

namespace veltra
{
const char* const modulePrefixes[numModules] = { "sat", "orb", "wrp", "dly", "rev",
                                                 "nov", "flt", "mot", "foc", "noi" };

juce::String moduleOnParamId (int moduleIndex)
{
    return juce::String (modulePrefixes[juce::jlimit (0, numModules - 1, moduleIndex)]) + "_on";
}

namespace dsp
{
void Module::updateLevel (const float* left, const float* right, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; i += 4)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    level = std::max (level * 0.9f, peak);
}
} // namespace dsp
} // namespace veltra
