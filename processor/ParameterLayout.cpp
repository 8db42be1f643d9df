#include "VeltraProcessor.h"

#include <cmath>

using namespace veltra;

juce::AudioProcessorValueTreeState::ParameterLayout VeltraProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : getParamSpecs())
    {
        const juce::ParameterID pid { spec.id, 1 };
        const juce::String name (spec.name);

        switch (spec.kind)
        {
            case Bool:
                layout.add (std::make_unique<juce::AudioParameterBool> (pid, name, spec.defaultValue > 0.5f));
                break;

            case Choice:
            {
                juce::StringArray names;
                if (spec.choices != nullptr)
                    names.addTokens (juce::CharPointer_UTF8 (spec.choices), "|", "");
                layout.add (std::make_unique<juce::AudioParameterChoice> (pid, name, names, (int) spec.defaultValue));
                break;
            }

            case Int:
                layout.add (std::make_unique<juce::AudioParameterInt> (pid, name, (int) spec.minValue,
                                                                       (int) spec.maxValue, (int) spec.defaultValue));
                break;

            default:
            {
                juce::NormalisableRange<float> range (spec.minValue, spec.maxValue, 0.0f, 1.0f);
                if (spec.centreValue > 0.0f)
                    range.skew = std::log (0.5f) / std::log ((spec.centreValue - spec.minValue)
                                                             / (spec.maxValue - spec.minValue));
                layout.add (std::make_unique<juce::AudioParameterFloat> (pid, name, range, spec.defaultValue));
                break;
            }
        }
    }

    return layout;
}
