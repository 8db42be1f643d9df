#pragma once

#include "dsp/Module.h"
#include "processor/ParamTable.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A module's `params` filled from the parameter table, as the processor fills them, so that tests take
// defaults and ranges from the one table instead of copying them.
namespace veltra::test
{
// The table rows behind a module's params, in order: the rows whose ID starts with its prefix and "_",
// its on switch left out.
inline std::vector<const ParamSpec*> moduleRows (int moduleIndex)
{
    const std::string prefix = std::string (modulePrefixes[moduleIndex]) + "_";
    const std::string onId = moduleOnParamId (moduleIndex).toStdString();
    std::vector<const ParamSpec*> rows;
    for (const auto& spec : getParamSpecs())
        if (std::strncmp (spec.id, prefix.c_str(), prefix.size()) == 0 && onId != spec.id)
            rows.push_back (&spec);
    return rows;
}

enum class Column { defaults, minima, maxima };

inline float valueIn (const ParamSpec& row, Column column)
{
    return column == Column::defaults ? row.defaultValue : column == Column::minima ? row.minValue : row.maxValue;
}

// Every param of the module at its row's default, minimum or maximum.
inline void setParams (dsp::Module& m, int moduleIndex, Column column)
{
    const auto rows = moduleRows (moduleIndex);
    for (size_t k = 0; k < rows.size(); ++k)
        m.params[k] = valueIn (*rows[k], column);
}

// One param by the module's own name for it, and its value.
struct Setting
{
    int param;
    float value;
};

using Settings = std::initializer_list<Setting>;

template <typename List>
void applySettings (dsp::Module& m, const List& settings)
{
    for (const auto& s : settings)
        m.params[s.param] = s.value;
}

// A module at the table's defaults with some settings changed, prepared for a rate and blocks of 512.
template <typename M>
std::unique_ptr<M> makeModule (int moduleIndex, double rate, Settings base = {}, Settings extra = {})
{
    auto m = std::make_unique<M>();
    setParams (*m, moduleIndex, Column::defaults);
    applySettings (*m, base);
    applySettings (*m, extra);
    m->prepare (rate, 512);
    return m;
}
} // namespace veltra::test
