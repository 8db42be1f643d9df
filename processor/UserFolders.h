#pragma once

#include <juce_core/juce_core.h>

namespace veltra
{
// The user's documents folder as the platform reports it (empty path when it cannot).
juce::File getDocumentsFolder();

// Documents/ORVENHAUS/QEL, created when missing.
juce::File getBrandFolder();
// Documents/ORVENHAUS/VELTRA-NIMBO, created when missing.
juce::File getProductFolder();
// The product folder's "Presets", created when missing.
juce::File getPresetsFolder();

} // namespace veltra
