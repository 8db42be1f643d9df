// What the audio road takes of the parameters. A host may send a parameter value that is not a number (NaN
// or an infinity), and JUCE's parameters keep it as it comes; in the road it would stick in every glide and
// filter it reaches and reach float-to-int conversions. So the road reads every value through takeFinite,
// which keeps the last finite value of that parameter in place of one that is not.
#include "VeltraProcessor.h"

#include <cmath>

namespace
{
// Each value is read on its own, needing no order with any other memory: a relaxed load (the same
// instruction as any other load here), which leaves the compiler free to keep the loop's own pointers in
// registers across the reads.
inline float takeFinite (const std::atomic<float>& source, float& lastGood) noexcept
{
    const float v = source.load (std::memory_order_relaxed);
    if (std::isfinite (v))
        lastGood = v;
    return lastGood;
}
} // namespace

// Construction, with every parameter still at its default.
void VeltraProcessor::seedRoadValues()
{
    for (int i = 0; i < veltra::numModules; ++i)
    {
        const auto& sources = moduleParams[(size_t) i];
        for (int k = 0; k < sources.size(); ++k)
            modules[(size_t) i]->params[k] = sources.getUnchecked (k)->load();
        roadSwitches[i] = moduleOn[(size_t) i]->load();
    }
    roadMaster = { routeParam->load(), colorParam->load(), spaceParam->load(), widthParam->load(),
                   lowParam->load(), highParam->load(), volParam->load(), bypassParam->load() };
}

void VeltraProcessor::takeBlockValues()
{
    for (int i = 0; i < veltra::numModules; ++i)
    {
        auto& params = modules[(size_t) i]->params;
        const auto& sources = moduleParams[(size_t) i];
        for (int k = 0; k < sources.size(); ++k)
            takeFinite (*sources.getUnchecked (k), params[k]);
    }
    takeFinite (*bypassParam, roadMaster.bypass);
}

void VeltraProcessor::takePieceValues()
{
    takeFinite (*routeParam, roadMaster.route);
    takeFinite (*colorParam, roadMaster.color);
    takeFinite (*spaceParam, roadMaster.space);
    takeFinite (*widthParam, roadMaster.width);
    takeFinite (*lowParam, roadMaster.low);
    takeFinite (*highParam, roadMaster.high);
    takeFinite (*volParam, roadMaster.vol);
    for (int i = 0; i < veltra::numModules; ++i)
        takeFinite (*moduleOn[(size_t) i], roadSwitches[i]);
}
