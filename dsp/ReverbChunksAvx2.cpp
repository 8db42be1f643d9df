// The Reverb's per-sample work built for processors with AVX2 and FMA; Reverb::fastestChunkRoutine runs
// it only where the processor has both. The wide instructions are asked for on this one routine, not on
// the file: the file's static set-up code and any shared inline routine emitted here out of line (which
// the linker may hand to other files too) stay baseline code. Everything the routine calls is inlined
// into it (flatten), and so built with the wide registers.

#include "Reverb.h"

#include "CubicPair.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

// GCC's and Clang's attributes (the compilers of both builds, for x86-64 only, as Sse2.h says).
#define VELTRA_REVERB_CHUNKS runReverbChunksAvx2
#define VELTRA_REVERB_CHUNKS_ATTRIBUTES __attribute__ ((target ("avx2,fma"), flatten))
#include "ReverbChunks.inl"
