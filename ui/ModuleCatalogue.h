#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace veltra
{
struct ParamSpec;

// The parameter table's record with exactly this ID (case-sensitive), or nullptr.
const ParamSpec* findParamSpec (const juce::String& id);

namespace ui
{
// Texts are UTF-8 literals (through fromUtf8); an absent text or ID is a null pointer.
struct KnobGroup
{
    const char* title;
    const char* subtitle;
    const char* idA;
    const char* idB;   // nullptr for a group of one knob
};

// Kinds of advanced option; scoped so that the names do not hide the widget classes of the same name.
struct OptionKind { enum : int { Selector = 0, Toggle = 1, NoteGrid = 2 }; };

struct ModuleOption
{
    int kind;                  // OptionKind
    const char* paramId;
    const char* label;
    const char* description;   // under a toggle's label, or nullptr
};

// What the views show of one effect module, and which parameter sits on which control.
struct ModuleInfo
{
    const char* key;           // the module's parameter prefix
    const char* name;
    const char* subtitle;
    const char* description;
    juce::uint32 colour;       // ARGB
    const char* panelIds[6];   // side panel: two large knobs, three small knobs, selector (nullptr: time selector)
    const char* selectorLabel;
    int moduleIndex;
    std::vector<KnobGroup> groups;
    std::vector<ModuleOption> options;
};

// The ten modules in ModuleId order.
const std::vector<ModuleInfo>& getModuleCatalogue();

// The module's colour; the index is clamped to 0..9.
juce::Colour moduleColour (int moduleIndex);

} // namespace ui
} // namespace veltra
