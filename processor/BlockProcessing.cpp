#include "VeltraProcessor.h"

#include "../dsp/FastMath.h"
#include "../dsp/Motion.h"
#include "../dsp/Sse2.h"
#include "../dsp/TubeCurve.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace veltra;

namespace
{
constexpr int orderFadeSamples = 256;

// Above 0.9 the magnitude bends along the tube curve towards about 0.99816.
inline float softClip (float x) noexcept
{
    const float a = std::abs (x);
    if (a < 0.9f)
        return x;
    const float y = 0.9f + 0.0966f * dsp::tubeCurve ((a - 0.9f) / 0.0966f);
    return x < 0.0f ? -y : y;
}

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

// The magnitudes of four samples.
inline __m128 magnitudes (__m128 x) noexcept
{
    return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

// True when every sample of both channels is finite and below the soft clip's knee, so that the output stage
// would pass them all unchanged: no magnitude is "not below" the knee, which an infinity and a NaN (that is
// below nothing) both are. Four samples a compare, the lanes' outcomes gathered by one OR.
template <int length>
inline bool allQuiet (const float* l, const float* r) noexcept
{
    static_assert (length % 4 == 0, "whole groups of four samples");
    const __m128 knee = _mm_set1_ps (0.9f);
    __m128 loud = _mm_setzero_ps();
    for (int j = 0; j < length; j += 4)
    {
        loud = _mm_or_ps (loud, _mm_cmpnlt_ps (magnitudes (_mm_loadu_ps (l + j)), knee));
        loud = _mm_or_ps (loud, _mm_cmpnlt_ps (magnitudes (_mm_loadu_ps (r + j)), knee));
    }
    return _mm_movemask_ps (loud) == 0;
}

// The largest magnitude of n finite samples: the same value as the larger of the maximum and the negated
// minimum.
float finitePeak (const float* x, int n) noexcept
{
    int j = 0;
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    for (; j + 8 <= n; j += 8)
    {
        a = _mm_max_ps (a, magnitudes (_mm_loadu_ps (x + j)));
        b = _mm_max_ps (b, magnitudes (_mm_loadu_ps (x + j + 4)));
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (a, b));
    float peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    for (; j < n; ++j)
        peak = std::max (peak, std::abs (x[j]));
    return peak;
}

// The output stage of a piece with the bypass fully off and no fade running: every sample is checked for
// being finite and soft-clipped. Spans whose samples are all finite and below the knee are left as they are,
// since the clip passes them unchanged. Returns whether a non-finite sample was silenced.
bool clipQuietPiece (float* pL, float* pR, int len) noexcept
{
    constexpr int span = 32;
    bool nonFinite = false;
    for (int start = 0; start < len; start += span)
    {
        const int end = std::min (start + span, len);
        if (end - start == span && allQuiet<span> (pL + start, pR + start))
            continue;
        for (int j = start; j < end; ++j)
        {
            float l = pL[j], r = pR[j];
            if (! std::isfinite (l) || ! std::isfinite (r))
            {
                l = r = 0.0f;
                nonFinite = true;
            }
            pL[j] = softClip (l);
            pR[j] = softClip (r);
        }
    }
    return nonFinite;
}

// The peak of n samples found in vector lanes, where that settles it: the largest magnitude, their sum (which
// an infinity or a NaN makes not finite, as does a sum too large for a float) and whether any bit is set at
// all. The lanes' maximum is the exact peak once it is a normal float; a smaller one may have taken a denormal
// sample for 0 (denormals are flushed here). Returns false where it does not settle the peak.
bool vectorPeak (const float* x, int n, float& peak) noexcept
{
    __m128 peaks = _mm_setzero_ps(), sums = _mm_setzero_ps(), anyBits = _mm_setzero_ps();
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m128 m = magnitudes (_mm_loadu_ps (x + j));
        peaks = _mm_max_ps (peaks, m);
        sums = _mm_add_ps (sums, m);
        anyBits = _mm_or_ps (anyBits, m);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    _mm_store_ps (lanes, sums);
    float sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    bool silent = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (anyBits), _mm_setzero_si128())) == 0xffff;
    for (; j < n; ++j)
    {
        const float m = std::abs (x[j]);
        peak = std::max (peak, m);
        sum += m;
        silent = silent && dsp::magnitudeBits (x[j]) == 0;
    }
    return std::isfinite (sum) && (peak >= std::numeric_limits<float>::min() || silent);
}

const int32_t infinityBits = dsp::magnitudeBits (std::numeric_limits<float>::infinity());

// The peak of n samples from their bit patterns: the largest pattern is the peak's, for finite samples. A
// sample that is infinite or not a number has no level to show: it counts as full scale, an overload the user
// should see, and the meter falls from there as from any peak.
float peakFromBits (const float* x, int n) noexcept
{
    int32_t loudest = 0;
    for (int j = 0; j < n; ++j)
        loudest = std::max (loudest, dsp::magnitudeBits (x[j]));
    if (loudest < infinityBits)
        return dsp::floatOf (loudest);
    float peak = 1.0f;
    for (int j = 0; j < n; ++j)
        if (std::isfinite (x[j]))
            peak = std::max (peak, std::abs (x[j]));
    return peak;
}

// The largest magnitude of n input samples, full scale where one is not finite (see peakFromBits).
float inputPeak (const float* x, int n) noexcept
{
    float peak;
    return vectorPeak (x, n, peak) ? peak : peakFromBits (x, n);
}

// A pair of meters (left, right; a one-channel block shows its one channel in both): each falls by 0.9 per
// block unless the block's peak, as peakOf finds it, is higher. The processed block is always finite, so the
// output meters take finitePeak, the input meters inputPeak.
template <float (*peakOf) (const float*, int)>
void meterPeaks (std::atomic<float>* levels, const float* l, const float* r, int n)
{
    const float* ch[2] = { l, r != nullptr ? r : l };
    for (int c = 0; c < 2; ++c)
        levels[c].exchange (std::max (levels[c].load() * 0.9f, peakOf (ch[c], n)));
}

// The right channel of a block, or none in a one-channel buffer. Behind a mono input bus the right channel
// starts as a copy of the left.
float* rightChannel (juce::AudioBuffer<float>& buffer, bool monoInput)
{
    if (buffer.getNumChannels() < 2)
        return nullptr;
    const float* left = buffer.getReadPointer (0);
    float* right = buffer.getWritePointer (1);
    if (monoInput)
        std::copy (left, left + buffer.getNumSamples(), right);
    return right;
}
} // namespace

void VeltraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    announceValuesIfRequested();
    midi.clear();

    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    float* L = buffer.getWritePointer (0);
    float* R = rightChannel (buffer, getTotalNumInputChannels() < 2);

    auto ctx = blockContext();
    if (takeResetRequest (buffer))
        return;
    noteOrderChange();
    meterPeaks<inputPeak> (inputLevels, L, R, n);
    takeBlockValues();

    processPieces (L, R, n, ctx);

    if (! ctx.isPlaying)
        freeRunPpq = ctx.ppqPosition;
    meterPeaks<finitePeak> (outputLevels, L, R, n);
    motionStep.exchange (static_cast<dsp::Motion&> (*modules[Motion]).currentStep);
}

// The host's tempo (published for the editor) and position. While the host is not playing, the position runs
// on from where the last such block ended.
dsp::BlockContext VeltraProcessor::blockContext()
{
    dsp::BlockContext ctx;
    ctx.sampleRate = sampleRate;
    if (auto* head = getPlayHead())
    {
        if (const auto pos = head->getPosition())
        {
            // A host that hands us a non-finite tempo or position is treated as giving none.
            if (const auto bpm = pos->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
                ctx.bpm = juce::jlimit (30.0, 300.0, *bpm);
            ctx.isPlaying = pos->getIsPlaying();
            if (const auto ppq = pos->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
                ctx.ppqPosition = *ppq;
        }
    }

    hostBpm.exchange (ctx.bpm);

    if (! ctx.isPlaying)
        ctx.ppqPosition = freeRunPpq;
    return ctx;
}

// A reset the editor asked for: every module and the master section start from rest, this block is silent
// and the output fades in over the next 50 ms. Returns whether there was one.
bool VeltraProcessor::takeResetRequest (juce::AudioBuffer<float>& buffer)
{
    if (! resetRequested.exchange (false))
        return false;

    resetDsp();
    buffer.clear();
    fadeCounter = (int) (sampleRate * 0.05);
    // The output is silent now, so a pending order can be taken over at once.
    if (lastOrderWord != 0)
        activeOrderWord = lastOrderWord;
    orderFadeOut = 0;
    return true;
}

// A changed order first fades the output out over 256 samples with the old order, then the chain swaps and
// the output fades in again (see processPieces). The first block only takes the order as it is.
void VeltraProcessor::noteOrderChange()
{
    const uint64_t w = chainOrder.load();
    if (w == lastOrderWord)
        return;
    if (lastOrderWord == 0)
        activeOrderWord = w;
    else if (w != activeOrderWord && orderFadeOut == 0)
        orderFadeOut = orderFadeSamples;
    lastOrderWord = w;
}

// The block in pieces of at most maxBlockSize samples: each runs through the chain and the master section
// (unless the bypass has fully taken over) and then through the output stage.
void VeltraProcessor::processPieces (float* L, float* R, int n, dsp::BlockContext& ctx)
{
    const bool bypassOn = roadMaster.bypass > 0.5f;
    const float bypassStep = 1.0f / ((float) sampleRate * 0.03f);

    float dryR[maxPieceSize];
    float* dryL = dryBuffer.getWritePointer (0);
    float* monoRight = dryBuffer.getWritePointer (1);

    for (int start = 0, len = 0; start < n; start += len)
    {
        len = std::min (n - start, maxBlockSize);
        // A piece ends where an order fade-out does, so the chain can swap between two pieces.
        const bool fadingOut = orderFadeOut > 0;
        if (fadingOut)
            len = std::min (len, orderFadeOut);
        float* pL = L + start;
        float* pR = R != nullptr ? R + start : monoRight;
        if (R == nullptr)
            std::copy (pL, pL + len, monoRight);

        // With the bypass fully off and staying off, and no fade running, the output stage is the soft clip
        // alone: the dry signal would be weighted by 0, so it is not kept.
        const bool clipOnly = ! bypassOn && bypassRamp <= 0.0f && fadeCounter == 0 && orderFadeOut == 0;
        if (! clipOnly)
        {
            std::copy (pL, pL + len, dryL);
            std::copy (pR, pR + len, dryR);
        }
        ctx.numSamples = len;

        if (! (bypassOn && bypassRamp >= 1.0f))
            processChain (pL, pR, len, ctx);

        const bool nonFinite = clipOnly ? clipQuietPiece (pL, pR, len)
                                        : mixOutput (pL, pR, dryL, dryR, len, bypassOn, bypassStep);
        if (nonFinite)
            resetDsp();

        if (fadingOut && orderFadeOut == 0)
        {
            activeOrderWord = lastOrderWord;
            fadeCounter = std::max (fadeCounter, orderFadeSamples);
        }

        ctx.ppqPosition += (double) len / sampleRate * ctx.bpm / 60.0;

        if (R == nullptr)
            for (int j = 0; j < len; ++j)
                pL[j] = (pL[j] + pR[j]) * 0.5f;
    }
}

// The output stage of a piece while the bypass ramp or a fade runs, sample by sample: the bypass ramp's step,
// a non-finite sample silenced in both channels, the crossfade with the dry signal, the fades and the soft
// clip. Returns whether a non-finite sample was silenced.
bool VeltraProcessor::mixOutput (float* pL, float* pR, const float* dryL, const float* dryR, int len,
                                 bool bypassOn, float bypassStep)
{
    bool nonFinite = false;
    for (int j = 0; j < len; ++j)
    {
        bypassRamp = bypassOn ? std::min (bypassRamp + bypassStep, 1.0f) : std::max (bypassRamp - bypassStep, 0.0f);

        float l = pL[j], r = pR[j];
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            l = r = 0.0f;
            nonFinite = true;
        }

        // A non-finite dry sample counts as silence, so the crossfade can never pass it on.
        float outL = bypassRamp * finiteOrZero (dryL[j]) + (1.0f - bypassRamp) * l;
        float outR = bypassRamp * finiteOrZero (dryR[j]) + (1.0f - bypassRamp) * r;

        if (fadeCounter > 0)
        {
            const float c = (float) fadeCounter;
            const float g = 1.0f - c / std::max (c + 1.0f, 256.0f);
            outL *= g;
            outR *= g;
            --fadeCounter;
        }

        if (orderFadeOut > 0)
        {
            const float g = (float) orderFadeOut / (float) (orderFadeSamples + 1);
            outL *= g;
            outR *= g;
            --orderFadeOut;
        }

        pL[j] = softClip (outL);
        pR[j] = softClip (outR);
    }
    return nonFinite;
}

// The VST3 client calls this instead of processBlock while the host's own bypass is on.
void VeltraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    announceValuesIfRequested();
    AudioProcessor::processBlockBypassed (buffer, midi);
}

// Runs on the audio thread: the parameter list is fixed and each report only stores the value in the
// wrapper's queue, so nothing is allocated.
void VeltraProcessor::announceValuesIfRequested()
{
    if (! announceRequested.exchange (false))
        return;
    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}
