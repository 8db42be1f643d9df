// Each module's named places in `params` against the parameter table: the name at place k must be the
// k-th of the module's parameters in table order (its on switch left out), so a reordered or inserted
// table row fails here, in one place, instead of quietly moving a knob onto another formula.

#include "dsp/Reverb.h"
#include "processor/ParamTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace veltra;

namespace
{
// The IDs that fill a module's `params`, in order.
std::vector<std::string> moduleParamIds (int moduleIndex)
{
    const std::string prefix = std::string (modulePrefixes[moduleIndex]) + "_";
    const std::string onId = moduleOnParamId (moduleIndex).toStdString();
    std::vector<std::string> ids;
    for (const auto& spec : getParamSpecs())
        if (std::strncmp (spec.id, prefix.c_str(), prefix.size()) == 0 && onId != spec.id)
            ids.push_back (spec.id);
    return ids;
}

struct IndexRow
{
    int module;        // ModuleId
    int place;         // the module's named index
    const char* id;    // the parameter it must name
};

const IndexRow indexRows[] = {
    { ModuleId::Reverb, dsp::Reverb::spaceType, "rev_type" },
    { ModuleId::Reverb, dsp::Reverb::size, "rev_size" },
    { ModuleId::Reverb, dsp::Reverb::decaySeconds, "rev_decay" },
    { ModuleId::Reverb, dsp::Reverb::preDelayMs, "rev_pre" },
    { ModuleId::Reverb, dsp::Reverb::diffusion, "rev_diff" },
    { ModuleId::Reverb, dsp::Reverb::dampingHz, "rev_damp" },
    { ModuleId::Reverb, dsp::Reverb::lowCutHz, "rev_low" },
    { ModuleId::Reverb, dsp::Reverb::width, "rev_width" },
    { ModuleId::Reverb, dsp::Reverb::mix, "rev_mix" },
    { ModuleId::Reverb, dsp::Reverb::modulation, "rev_mod" },
    { ModuleId::Reverb, dsp::Reverb::freeze, "rev_freeze" },
    { ModuleId::Reverb, dsp::Reverb::ducking, "rev_duck" },
};

// Where a module's names end with a count, it must be the module's number of parameters.
struct CountRow
{
    int module;
    int count;
};

const CountRow countRows[] = {
    { ModuleId::Reverb, dsp::Reverb::numParams },
};

TEST (ParamIndex, EveryNamedPlaceHoldsItsParameter)
{
    for (const auto& row : indexRows)
    {
        const auto ids = moduleParamIds (row.module);
        ASSERT_GE (row.place, 0) << row.id;
        ASSERT_LT (row.place, (int) ids.size()) << row.id;
        EXPECT_EQ (ids[(size_t) row.place], row.id) << modulePrefixes[row.module] << " place " << row.place;
    }
}

TEST (ParamIndex, EveryModuleCountMatchesTheTable)
{
    for (const auto& row : countRows)
        EXPECT_EQ (row.count, (int) moduleParamIds (row.module).size()) << modulePrefixes[row.module];
}
} // namespace
