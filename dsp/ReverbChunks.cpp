#include "Reverb.h"

#include "CubicPair.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

#define VELTRA_REVERB_CHUNKS runReverbChunksBaseline
#define VELTRA_REVERB_CHUNKS_ATTRIBUTES
#include "ReverbChunks.inl"

namespace veltra::dsp
{
// ReverbChunksAvx2.cpp
void runReverbChunksAvx2 (Reverb&, const Reverb::BlockSettings&, float*, float*, int) noexcept;

Reverb::ChunkRoutine Reverb::baselineChunkRoutine() noexcept
{
    return runReverbChunksBaseline;
}

Reverb::ChunkRoutine Reverb::fastestChunkRoutine() noexcept
{
    // The processor's own answer (cpuid, and whether the system saves the wide registers), on Linux and
    // Windows alike.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return runReverbChunksAvx2;
    return runReverbChunksBaseline;
}
} // namespace veltra::dsp
