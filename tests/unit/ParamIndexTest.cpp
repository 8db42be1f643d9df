// Each module's named places in `params` against the parameter table: the name at place k must be the
// k-th of the module's parameters in table order (its on switch left out), so a reordered or inserted
// table row fails here, in one place, instead of quietly moving a knob onto another formula.

#include "ModuleParams.h"

#include "dsp/Delay.h"
#include "dsp/Filter.h"
#include "dsp/Focus.h"
#include "dsp/Motion.h"
#include "dsp/Noise.h"
#include "dsp/Nova.h"
#include "dsp/Orbit.h"
#include "dsp/Reverb.h"
#include "dsp/Saturate.h"
#include "dsp/Warp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltra;

namespace
{
// The IDs that fill a module's `params`, in order.
std::vector<std::string> moduleParamIds (int moduleIndex)
{
    std::vector<std::string> ids;
    for (const auto* row : test::moduleRows (moduleIndex))
        ids.push_back (row->id);
    return ids;
}

struct IndexRow
{
    int module;        // ModuleId
    int place;         // the module's named index
    const char* id;    // the parameter it must name
};

const IndexRow indexRows[] = {
    { ModuleId::Orbit, dsp::Orbit::voices, "orb_voices" },
    { ModuleId::Orbit, dsp::Orbit::rateHz, "orb_rate" },
    { ModuleId::Orbit, dsp::Orbit::depth, "orb_depth" },
    { ModuleId::Orbit, dsp::Orbit::delayMs, "orb_delay" },
    { ModuleId::Orbit, dsp::Orbit::feedbackGain, "orb_fb" },
    { ModuleId::Orbit, dsp::Orbit::width, "orb_width" },
    { ModuleId::Orbit, dsp::Orbit::toneHz, "orb_tone" },
    { ModuleId::Orbit, dsp::Orbit::mix, "orb_mix" },
    { ModuleId::Orbit, dsp::Orbit::vintage, "orb_vint" },
    { ModuleId::Warp, dsp::Warp::mode, "wrp_mode" },
    { ModuleId::Warp, dsp::Warp::stages, "wrp_stages" },
    { ModuleId::Warp, dsp::Warp::rateHz, "wrp_rate" },
    { ModuleId::Warp, dsp::Warp::depth, "wrp_depth" },
    { ModuleId::Warp, dsp::Warp::feedbackGain, "wrp_fb" },
    { ModuleId::Warp, dsp::Warp::centre, "wrp_center" },
    { ModuleId::Warp, dsp::Warp::width, "wrp_width" },
    { ModuleId::Warp, dsp::Warp::mix, "wrp_mix" },
    { ModuleId::Warp, dsp::Warp::invert, "wrp_inv" },
    { ModuleId::Delay, dsp::Delay::sync, "dly_sync" },
    { ModuleId::Delay, dsp::Delay::note, "dly_note" },
    { ModuleId::Delay, dsp::Delay::timeMs, "dly_ms" },
    { ModuleId::Delay, dsp::Delay::ratio, "dly_ratio" },
    { ModuleId::Delay, dsp::Delay::feedback, "dly_fb" },
    { ModuleId::Delay, dsp::Delay::color, "dly_color" },
    { ModuleId::Delay, dsp::Delay::mix, "dly_mix" },
    { ModuleId::Delay, dsp::Delay::toneHz, "dly_tone" },
    { ModuleId::Delay, dsp::Delay::lowCutHz, "dly_hp" },
    { ModuleId::Delay, dsp::Delay::width, "dly_width" },
    { ModuleId::Delay, dsp::Delay::pan, "dly_pan" },
    { ModuleId::Delay, dsp::Delay::modRateHz, "dly_mrate" },
    { ModuleId::Delay, dsp::Delay::modDepth, "dly_mdepth" },
    { ModuleId::Delay, dsp::Delay::mode, "dly_mode" },
    { ModuleId::Delay, dsp::Delay::saturate, "dly_sat" },
    { ModuleId::Delay, dsp::Delay::duck, "dly_duck" },
    { ModuleId::Delay, dsp::Delay::freeze, "dly_freeze" },
    { ModuleId::Delay, dsp::Delay::reverse, "dly_rev" },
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
    { ModuleId::Filter, dsp::Filter::type, "flt_type" },
    { ModuleId::Filter, dsp::Filter::slope, "flt_slope" },
    { ModuleId::Filter, dsp::Filter::cutoffHz, "flt_cut" },
    { ModuleId::Filter, dsp::Filter::resonance, "flt_res" },
    { ModuleId::Filter, dsp::Filter::drive, "flt_drive" },
    { ModuleId::Filter, dsp::Filter::lfoRate, "flt_rate" },
    { ModuleId::Filter, dsp::Filter::lfoSync, "flt_sync" },
    { ModuleId::Filter, dsp::Filter::lfoDepth, "flt_depth" },
    { ModuleId::Filter, dsp::Filter::lfoShape, "flt_shape" },
    { ModuleId::Filter, dsp::Filter::envAmount, "flt_env" },
    { ModuleId::Filter, dsp::Filter::envSpeed, "flt_envspd" },
    { ModuleId::Filter, dsp::Filter::mix, "flt_mix" },
    { ModuleId::Saturate, dsp::Saturate::curveType, "sat_type" },
    { ModuleId::Saturate, dsp::Saturate::drive, "sat_drive" },
    { ModuleId::Saturate, dsp::Saturate::bias, "sat_bias" },
    { ModuleId::Saturate, dsp::Saturate::tone, "sat_tone" },
    { ModuleId::Saturate, dsp::Saturate::outDb, "sat_out" },
    { ModuleId::Saturate, dsp::Saturate::mix, "sat_mix" },
    { ModuleId::Saturate, dsp::Saturate::lowCutHz, "sat_low" },
    { ModuleId::Saturate, dsp::Saturate::highCutHz, "sat_high" },
    { ModuleId::Saturate, dsp::Saturate::highQuality, "sat_hq" },
    { ModuleId::Saturate, dsp::Saturate::autoGain, "sat_auto" },
    { ModuleId::Nova, dsp::Nova::interval, "nov_int" },
    { ModuleId::Nova, dsp::Nova::mix, "nov_mix" },
    { ModuleId::Nova, dsp::Nova::feedback, "nov_fb" },
    { ModuleId::Nova, dsp::Nova::grainMs, "nov_grain" },
    { ModuleId::Nova, dsp::Nova::randomness, "nov_rand" },
    { ModuleId::Nova, dsp::Nova::diffusion, "nov_diff" },
    { ModuleId::Nova, dsp::Nova::toneHz, "nov_tone" },
    { ModuleId::Nova, dsp::Nova::lowCutHz, "nov_low" },
    { ModuleId::Nova, dsp::Nova::width, "nov_width" },
    { ModuleId::Nova, dsp::Nova::tailOnly, "nov_tail" },
    { ModuleId::Nova, dsp::Nova::freeze, "nov_freeze" },
    { ModuleId::Motion, dsp::Motion::mode, "mot_mode" },
    { ModuleId::Motion, dsp::Motion::shape, "mot_shape" },
    { ModuleId::Motion, dsp::Motion::rate, "mot_rate" },
    { ModuleId::Motion, dsp::Motion::sync, "mot_sync" },
    { ModuleId::Motion, dsp::Motion::depth, "mot_depth" },
    { ModuleId::Motion, dsp::Motion::smoothing, "mot_smooth" },
    { ModuleId::Motion, dsp::Motion::swing, "mot_swing" },
    { ModuleId::Motion, dsp::Motion::width, "mot_width" },
    { ModuleId::Motion, dsp::Motion::mix, "mot_mix" },
    { ModuleId::Motion, dsp::Motion::firstStep, "mot_s0" },
    { ModuleId::Motion, dsp::Motion::firstStep + dsp::Motion::numSteps - 1, "mot_s15" },
    { ModuleId::Focus, dsp::Focus::band, "foc_band" },
    { ModuleId::Focus, dsp::Focus::att, "foc_att" },
    { ModuleId::Focus, dsp::Focus::sus, "foc_sus" },
    { ModuleId::Focus, dsp::Focus::speed, "foc_speed" },
    { ModuleId::Focus, dsp::Focus::outDb, "foc_out" },
    { ModuleId::Focus, dsp::Focus::mix, "foc_mix" },
    { ModuleId::Focus, dsp::Focus::clip, "foc_clip" },
    { ModuleId::Focus, dsp::Focus::delta, "foc_delta" },
    { ModuleId::Noise, dsp::Noise::noiseType, "noi_type" },
    { ModuleId::Noise, dsp::Noise::vinyl, "noi_vinyl" },
    { ModuleId::Noise, dsp::Noise::hiss, "noi_hiss" },
    { ModuleId::Noise, dsp::Noise::wow, "noi_wow" },
    { ModuleId::Noise, dsp::Noise::flutter, "noi_flutter" },
    { ModuleId::Noise, dsp::Noise::bits, "noi_bits" },
    { ModuleId::Noise, dsp::Noise::rateReduction, "noi_rate" },
    { ModuleId::Noise, dsp::Noise::toneHz, "noi_tone" },
    { ModuleId::Noise, dsp::Noise::mix, "noi_mix" },
    { ModuleId::Noise, dsp::Noise::follow, "noi_follow" },
    { ModuleId::Noise, dsp::Noise::stereo, "noi_stereo" },
};

// Where a module's names end with a count, it must be the module's number of parameters.
struct CountRow
{
    int module;
    int count;
};

const CountRow countRows[] = {
    { ModuleId::Orbit, dsp::Orbit::numParams },
    { ModuleId::Warp, dsp::Warp::numParams },
    { ModuleId::Delay, dsp::Delay::numParams },
    { ModuleId::Reverb, dsp::Reverb::numParams },
    { ModuleId::Filter, dsp::Filter::numParams },
    { ModuleId::Saturate, dsp::Saturate::numParams },
    { ModuleId::Nova, dsp::Nova::numParams },
    { ModuleId::Motion, dsp::Motion::numParams },
    { ModuleId::Focus, dsp::Focus::numParams },
    { ModuleId::Noise, dsp::Noise::numParams },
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
