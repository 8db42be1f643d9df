// The per-sample work of Reverb::process, included by ReverbChunks.cpp (for any x86-64 processor) and by
// ReverbChunksAvx2.cpp (built for AVX2 and FMA). The includer names the routine (VELTRA_REVERB_CHUNKS)
// and may give it attributes (VELTRA_REVERB_CHUNKS_ATTRIBUTES).

namespace veltra::dsp
{
namespace
{
constexpr int numLines = Reverb::numLines;
constexpr int numDiffusers = Reverb::numDiffusers;
constexpr int maxChunk = Reverb::maxChunk;
static_assert (maxChunk <= maxTapRun, "a chunk's reads are one run of the run routines");

// The network reads of the modulated (even) lines over a chunk of n samples, before the chunk's writes.
inline void readModulated (Reverb& r, const Reverb::BlockSettings& s, float (&raw)[numLines][maxChunk],
                          int n) noexcept
{
    // The phases of the four lines, side by side, sample by sample; then their sines.
    constexpr int numModulated = numLines / 2;
    double phase[numModulated], increment[numModulated];
    for (int j = 0; j < numModulated; ++j)
    {
        phase[j] = r.modPhases[(size_t) (2 * j)];
        increment[j] = s.modIncrement[2 * j];
    }
    float sine[numModulated][maxChunk];
    for (int m = 0; m < n; ++m)
        for (int j = 0; j < numModulated; ++j)
        {
            advanceCycle (phase[j], increment[j]);
            sine[j][m] = twoPi * (float) phase[j];
        }
    for (int j = 0; j < numModulated; ++j)
    {
        r.modPhases[(size_t) (2 * j)] = phase[j];
        for (int m = 0; m < n; ++m)
            sine[j][m] = sinNear (sine[j][m]);
    }

    for (int j = 0; j < numModulated; ++j)
    {
        const int k = 2 * j;
        float delay[maxChunk];
        for (int m = 0; m < n; ++m)
            delay[m] = s.lineLength[k] + sine[j][m] * s.modDepth;
        const DelayLine& line = r.lines[(size_t) k];
        readCubicRun (line.buffer.data(), line.mask, line.writeIndex, delay, raw[k], n);
    }
}

// Pre-delay (read after the write), low cut and diffusion of both channels over a chunk.
forcedinline void diffuseRun (Reverb& r, const Reverb::BlockSettings& s, const float* left, const float* right,
                              float (&diffused)[2][maxChunk], int n) noexcept
{
    writeThenReadRun (r.preDelay[0], s.preDelayTap, left, diffused[0], n);
    writeThenReadRun (r.preDelay[1], s.preDelayTap, right, diffused[1], n);

    if (s.lowCutOn)
        for (int m = 0; m < n; ++m)
        {
            diffused[0][m] -= r.lowCutFilters[0].process (diffused[0][m]);
            diffused[1][m] -= r.lowCutFilters[1].process (diffused[1][m]);
        }

    for (int j = 0; j < numDiffusers; ++j)
    {
        allPassRun (r.diffusersLeft[(size_t) j], s.diffuserTapLeft[j], diffused[0], n);
        allPassRun (r.diffusersRight[(size_t) j], s.diffuserTapRight[j], diffused[1], n);
    }
}

// The network's reads over a chunk, before its writes, through the damping filters: only the even lines
// are modulated; the odd ones (and all of them without modulation) read at their fixed lengths. The
// eight filters run side by side, sample by sample.
forcedinline void readNetwork (Reverb& r, const Reverb::BlockSettings& s, float (&o)[numLines][maxChunk],
                               int n) noexcept
{
    float raw[numLines][maxChunk];
    if (s.modulated)
        readModulated (r, s, raw, n);
    for (int k = 0; k < numLines; ++k)
        if (! s.modulated || (k & 1) != 0)
            readAheadRun (r.lines[(size_t) k], s.lineTap[k], raw[k], n);

    float state[numLines], coefficient[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        state[k] = r.dampingFilters[(size_t) k].state;
        coefficient[k] = r.dampingFilters[(size_t) k].coefficient;
    }
    for (int m = 0; m < n; ++m)
        for (int k = 0; k < numLines; ++k)
        {
            state[k] += (raw[k][m] - state[k]) * coefficient[k];
            o[k][m] = state[k];
        }
    for (int k = 0; k < numLines; ++k)
        r.dampingFilters[(size_t) k].state = state[k];
}

// The damped reads mixed into the network's new inputs (kept for the writes) and the output taps as mid
// and side.
forcedinline void mixNetwork (const Reverb::BlockSettings& s, const float (&o)[numLines][maxChunk],
                              const float (&diffused)[2][maxChunk], float (&in)[numLines][maxChunk],
                              float (&mid)[maxChunk], float (&side)[maxChunk], int n) noexcept
{
    for (int m = 0; m < n; ++m)
    {
        const float dL = diffused[0][m];
        const float dR = diffused[1][m];

        // Unnormalised 8-point Walsh-Hadamard transform, spans 1, 2 and 4.
        const float a0 = o[0][m] + o[1][m], a1 = o[0][m] - o[1][m];
        const float a2 = o[2][m] + o[3][m], a3 = o[2][m] - o[3][m];
        const float a4 = o[4][m] + o[5][m], a5 = o[4][m] - o[5][m];
        const float a6 = o[6][m] + o[7][m], a7 = o[6][m] - o[7][m];
        const float b0 = a0 + a2, b2 = a0 - a2, b1 = a1 + a3, b3 = a1 - a3;
        const float b4 = a4 + a6, b6 = a4 - a6, b5 = a5 + a7, b7 = a5 - a7;

        in[0][m] = (b0 + b4) * 0.35355338f * s.lineGain[0] + dL * s.injection;
        in[1][m] = (b1 + b5) * 0.35355338f * s.lineGain[1] + dR * s.injection;
        in[2][m] = (b2 + b6) * 0.35355338f * s.lineGain[2] + dL * s.injection;
        in[3][m] = (b3 + b7) * 0.35355338f * s.lineGain[3] + dR * s.injection;
        in[4][m] = (b0 - b4) * 0.35355338f * s.lineGain[4] + dL * s.injection;
        in[5][m] = (b1 - b5) * 0.35355338f * s.lineGain[5] + dR * s.injection;
        in[6][m] = (b2 - b6) * 0.35355338f * s.lineGain[6] + dL * s.injection;
        in[7][m] = (b3 - b7) * 0.35355338f * s.lineGain[7] + dR * s.injection;

        const float tapL = 0.42f * (o[0][m] + o[2][m] + o[4][m] + o[6][m] - 0.5f * (o[1][m] + o[5][m]));
        const float tapR = 0.42f * (o[1][m] + o[3][m] + o[5][m] + o[7][m] - 0.5f * (o[2][m] + o[6][m]));
        mid[m] = (tapL + tapR) * 0.5f;
        side[m] = (tapL - tapR) * 0.5f * s.wetWidth;
    }
}

// Ducking by the dry input and the output of a chunk, in place of the input.
forcedinline void outputRun (Reverb& r, const Reverb::BlockSettings& s, const float (&mid)[maxChunk],
                             const float (&side)[maxChunk], float* left, float* right, int n) noexcept
{
    for (int m = 0; m < n; ++m)
    {
        const float xL = left[m];
        const float xR = right[m];

        if (s.duckingOn)
        {
            const float e = std::abs ((xL + xR) * 0.5f);
            const float c = e > r.duckEnvelope ? r.duckAttack : r.duckRelease;
            r.duckEnvelope = (1.0f - c) * e + c * r.duckEnvelope;
            const float target = 1.0f - std::clamp (5.0f * r.duckEnvelope, 0.0f, 1.0f) * 0.65f;
            r.duckGain += (target - r.duckGain) * 0.0015f;
        }
        else
        {
            r.duckGain = 1.0f;
        }

        left[m] = (mid[m] + side[m]) * s.wet * r.duckGain + xL * s.dry;
        right[m] = (mid[m] - side[m]) * s.wet * r.duckGain + xR * s.dry;
    }
}
} // namespace

VELTRA_REVERB_CHUNKS_ATTRIBUTES
void VELTRA_REVERB_CHUNKS (Reverb& r, const Reverb::BlockSettings& s, float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += s.chunkLength)
    {
        const int n = std::min (s.chunkLength, numSamples - start);
        float diffused[2][maxChunk], o[numLines][maxChunk];
        diffuseRun (r, s, left + start, right + start, diffused, n);
        readNetwork (r, s, o, n);

        float in[numLines][maxChunk], mid[maxChunk], side[maxChunk];
        mixNetwork (s, o, diffused, in, mid, side, n);
        outputRun (r, s, mid, side, left + start, right + start, n);
        for (int k = 0; k < numLines; ++k)
            writeRun (r.lines[(size_t) k], in[k], n);
    }
}
} // namespace veltra::dsp
