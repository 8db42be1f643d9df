// Renders of every factory preset and of every module alone at its table extremes, compared sample by
// sample with reference renders kept in tests/unit/render-reference/. A change that is meant to keep the
// sound (a faster routine, vector code) must pass unchanged: the largest difference from the reference,
// against the reference's peak, stays at or below -100 dB, which leaves room for float rounding and for
// another maths library (the Windows build) but not for a changed formula. The few cases whose own rounding
// noise is higher than that have their measured allowance below.
//
// Rewriting the references: only when the sound is meant to change, run the unit tests once with
// VELTRA_WRITE_RENDER_REFERENCE=1 in the environment and commit the files it writes, saying why in the
// commit message. VELTRA_RENDER_REFERENCE_DIR points the test at another folder (e.g. a Windows path).

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace veltra;

namespace
{
constexpr double renderRate = 48000.0;
constexpr int blockSize = 512;
constexpr int renderBlocks = 141;      // about 1.5 s
constexpr int inputFrames = 28800;     // 0.6 s of input, then silence: the rest is tails
// Of every block the first and the last keptEdge frames are compared: block edges are where per-block
// settings take over, and one window per block follows the whole render, tails included.
constexpr int keptEdge = 16;
constexpr int keptPerBlock = 2 * keptEdge;
constexpr double limitDb = -100.0;

// Cases whose own rounding noise comes near that limit or above it: scaling the input by 1 +- 1e-7 .. 1e-6,
// which changes nothing but the rounding, moves these renders by the figure given. Each limit keeps a few dB
// above that floor.
struct Allowance
{
    const char* name;
    double limitDb;
};
constexpr Allowance allowances[] = {
    { "preset_01", -88.0 },   // master tilt: float biquads with poles near 1 (a 250 Hz shelf), about -95 dB
    { "preset_03", -55.0 },   // 12-bit crusher: a rounding can move a sample across one step, about -65 dB
    { "sat_max", -95.0 },     // full drive, about -100 dB
};

double limitFor (const std::string& name)
{
    for (const auto& a : allowances)
        if (name == a.name)
            return a.limitDb;
    return limitDb;
}

// A voice-like test input made with additions and multiplications only, so that it is the same bit for bit
// on every platform: a 196 Hz tone with twelve harmonics (the left and right mixes differ), a stereo noise
// burst and a click, under a slow envelope.
struct TestInput
{
    // cos and sin of 2 pi 196 / 48000.
    static constexpr double stepCos = 0.9996708941621513;
    static constexpr double stepSin = 0.025653525392135054;
    static constexpr int numHarmonics = 12;

    double re[numHarmonics] {}, im[numHarmonics] {};
    double baseRe = 1.0, baseIm = 0.0;
    uint32_t noiseState = 0x1234567u;
    int frame = 0;

    float noise()
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        return (float) (noiseState & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;
    }

    void next (float& left, float& right)
    {
        left = right = 0.0f;
        if (frame < inputFrames)
        {
            // Harmonic k is the k-th power of the unit step, taken sample by sample.
            double hRe = baseRe, hIm = baseIm, l = 0.0, r = 0.0;
            for (int k = 1; k <= numHarmonics; ++k)
            {
                l += hIm * (0.5 / k);
                r += hIm * ((k % 3 == 0 ? -0.4 : 0.45) / k);
                const double nRe = hRe * baseRe - hIm * baseIm;
                hIm = hRe * baseIm + hIm * baseRe;
                hRe = nRe;
            }
            const double nRe = baseRe * stepCos - baseIm * stepSin;
            baseIm = baseRe * stepSin + baseIm * stepCos;
            baseRe = nRe;

            const double attack = frame / 960.0, release = (inputFrames - frame) / 2400.0;
            const double envelope = std::min (1.0, std::min (attack, release));
            left = (float) (l * envelope);
            right = (float) (r * envelope);

            if (frame >= 14400 && frame < 17280)
            {
                left += 0.3f * noise();
                right += 0.3f * noise();
            }
            if (frame == 21600)
            {
                left += 0.8f;
                right -= 0.6f;
            }
        }
        ++frame;
    }
};

struct RenderCase
{
    std::string name;   // also the reference file's name
    std::function<void (VeltraProcessor&)> setUp;
    std::function<void (VeltraProcessor&)> change = nullptr;   // applied before block changeBlock
};

constexpr int changeBlock = 30;   // mid-input

enum class Extreme { minima, defaults, maxima };

// Sets each of a module's parameters (not its on switch) that `wanted` picks to the value `valueOf` gives.
void setModuleParams (VeltraProcessor& p, int moduleIndex, const std::function<bool (const ParamSpec&)>& wanted,
                      const std::function<float (const ParamSpec&)>& valueOf)
{
    const std::string prefix = std::string (modulePrefixes[moduleIndex]) + "_";
    const std::string onId = moduleOnParamId (moduleIndex).toStdString();
    for (const auto& spec : getParamSpecs())
        if (std::strncmp (spec.id, prefix.c_str(), prefix.size()) == 0 && onId != spec.id && wanted (spec))
            test::setRaw (p, spec.id, valueOf (spec));
}

bool isMix (const ParamSpec& spec) { return std::strstr (spec.id, "_mix") != nullptr; }
bool isSwitch (const ParamSpec& spec) { return spec.kind == Bool; }

// One module alone, the master neutral. At the minima its mix stays at the maximum, so that the wet signal
// is heard. At the maxima the switches (freeze among them) come on only mid-input, so that a freeze holds
// something.
RenderCase moduleAlone (int moduleIndex, Extreme extreme)
{
    const char* const names[] = { "min", "default", "max" };
    RenderCase c { std::string (modulePrefixes[moduleIndex]) + "_" + names[(int) extreme], nullptr };
    c.setUp = [moduleIndex, extreme] (VeltraProcessor& p)
    {
        test::makeNeutral (p, renderRate, blockSize);
        setModuleParams (p, moduleIndex, [] (const ParamSpec&) { return true; }, [extreme] (const ParamSpec& spec)
        {
            switch (extreme)
            {
                case Extreme::minima: return isMix (spec) ? spec.maxValue : spec.minValue;
                case Extreme::defaults: return spec.defaultValue;
                case Extreme::maxima: return isSwitch (spec) ? spec.minValue : spec.maxValue;
            }
            return spec.defaultValue;
        });
        test::setRaw (p, moduleOnParamId (moduleIndex), 1.0f);
    };
    if (extreme == Extreme::maxima)
        c.change = [moduleIndex] (VeltraProcessor& p)
        { setModuleParams (p, moduleIndex, isSwitch, [] (const ParamSpec& spec) { return spec.maxValue; }); };
    return c;
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;

    const int numPresets = (int) VeltraProcessor::createFactoryPresets().size();
    for (int i = 0; i < numPresets; ++i)
    {
        char name[32];
        std::snprintf (name, sizeof (name), "preset_%02d", i);
        cases.push_back ({ name, [i] (VeltraProcessor& p) { p.presets.loadFactoryPreset (i); } });
    }

    for (int m = 0; m < numModules; ++m)
        for (Extreme e : { Extreme::minima, Extreme::defaults, Extreme::maxima })
            cases.push_back (moduleAlone (m, e));

    // The master Space reverb alone, and the bench's heaviest setting: all ten at their defaults with it.
    for (float space : { 0.5f, 1.0f })
        cases.push_back ({ space < 1.0f ? "space_half" : "space_full", [space] (VeltraProcessor& p)
                           {
                               test::makeNeutral (p, renderRate, blockSize);
                               test::setRaw (p, "m_space", space);
                           } });
    // The master cuts: both on (the pass that runs them together), then mid-input the low cut alone at
    // another corner.
    cases.push_back ({ "master_cuts",
                       [] (VeltraProcessor& p)
                       {
                           test::makeNeutral (p, renderRate, blockSize);
                           test::setRaw (p, "m_low", 0.6f);
                           test::setRaw (p, "m_high", 0.5f);
                       },
                       [] (VeltraProcessor& p)
                       {
                           test::setRaw (p, "m_low", 0.3f);
                           test::setRaw (p, "m_high", 0.0f);
                       } });
    cases.push_back ({ "all_ten_space_half", [] (VeltraProcessor& p)
                       {
                           test::makeNeutral (p, renderRate, blockSize);
                           test::setAllModules (p, true);
                           test::setRaw (p, "m_space", 0.5f);
                       } });
    return cases;
}

// The kept frames of one render, interleaved left/right.
std::vector<float> render (const RenderCase& c)
{
    VeltraProcessor p;
    c.setUp (p);
    p.prepareToPlay (renderRate, blockSize);

    TestInput input;
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> kept;
    kept.reserve ((size_t) (renderBlocks * keptPerBlock * 2));
    for (int b = 0; b < renderBlocks; ++b)
    {
        if (b == changeBlock && c.change != nullptr)
            c.change (p);
        for (int i = 0; i < blockSize; ++i)
        {
            float l, r;
            input.next (l, r);
            buffer.setSample (0, i, l);
            buffer.setSample (1, i, r);
        }
        test::process (p, buffer);
        for (int i = 0; i < blockSize; ++i)
            if (i < keptEdge || i >= blockSize - keptEdge)
            {
                kept.push_back (buffer.getSample (0, i));
                kept.push_back (buffer.getSample (1, i));
            }
    }
    return kept;
}

std::string referencePath (const std::string& name)
{
    const char* dir = std::getenv ("VELTRA_RENDER_REFERENCE_DIR");
    return std::string (dir != nullptr ? dir : VELTRA_RENDER_REFERENCE_DIR) + "/" + name + ".f32";
}

// Raw little-endian float32, written and read byte by byte so that the files mean the same everywhere.
bool writeReference (const std::string& path, const std::vector<float>& samples)
{
    std::FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = true;
    for (float x : samples)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, 4);
        const unsigned char bytes[4] = { (unsigned char) bits, (unsigned char) (bits >> 8),
                                         (unsigned char) (bits >> 16), (unsigned char) (bits >> 24) };
        ok = ok && std::fwrite (bytes, 1, 4, f) == 4;
    }
    return std::fclose (f) == 0 && ok;
}

bool readReference (const std::string& path, std::vector<float>& samples)
{
    std::FILE* f = std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return false;
    samples.clear();
    unsigned char bytes[4];
    while (std::fread (bytes, 1, 4, f) == 4)
    {
        const uint32_t bits = (uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16)
                              | ((uint32_t) bytes[3] << 24);
        float x;
        std::memcpy (&x, &bits, 4);
        samples.push_back (x);
    }
    std::fclose (f);
    return true;
}

class RenderMatch : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P (RenderMatch, MatchesTheReferenceRender)
{
    const RenderCase& c = GetParam();
    const std::vector<float> out = render (c);
    const std::string path = referencePath (c.name);

    if (const char* write = std::getenv ("VELTRA_WRITE_RENDER_REFERENCE"); write != nullptr && *write == '1')
    {
        ASSERT_TRUE (writeReference (path, out)) << path;
        std::printf ("[ written  ] %s\n", path.c_str());
        return;
    }

    std::vector<float> ref;
    ASSERT_TRUE (readReference (path, ref)) << "no reference render at " << path;
    ASSERT_EQ (ref.size(), out.size()) << path;

    double peak = 0.0, worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < ref.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out[i])) << c.name << " sample " << i;
        peak = std::max (peak, (double) std::abs (ref[i]));
        const double d = std::abs ((double) out[i] - (double) ref[i]);
        if (d > worst)
        {
            worst = d;
            worstAt = i;
        }
    }
    ASSERT_GT (peak, 1.0e-3) << c.name << ": the reference render is (nearly) silent";

    const double worstDb = worst > 0.0 ? 20.0 * std::log10 (worst / peak) : -std::numeric_limits<double>::infinity();
    std::printf ("[ render   ] %-20s worst difference %7.1f dB against the peak %.3f (limit %.0f dB)\n", c.name.c_str(),
                 worstDb, peak, limitFor (c.name));

    // Kept frame index -> block and position, for the message.
    const size_t frame = worstAt / 2;
    const size_t block = frame / keptPerBlock, inBlock = frame % keptPerBlock;
    EXPECT_LE (worstDb, limitFor (c.name)) << c.name << ": worst at block " << block << ", sample "
                                 << (inBlock < (size_t) keptEdge ? inBlock : blockSize - keptPerBlock + inBlock)
                                 << (worstAt % 2 == 0 ? " (left)" : " (right)");
}

INSTANTIATE_TEST_SUITE_P (EveryPresetAndModule, RenderMatch, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& caseInfo) { return caseInfo.param.name; });
} // namespace
