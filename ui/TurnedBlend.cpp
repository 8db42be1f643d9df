#include "TurnedBlend.h"

#include "../dsp/Sse2.h"

#include <cmath>

namespace veltra::ui
{
namespace
{
// Source positions in 256ths of a pixel, stepped along a row as the renderer steps them.
struct Stepper
{
    int n, step, modulo, remainder, steps;

    Stepper (int n1, int n2, int numSteps) : steps (numSteps)
    {
        step = (n2 - n1) / steps;
        remainder = modulo = (n2 - n1) % steps;
        n = n1 - 128;
        if (modulo <= 0)
        {
            modulo += steps;
            remainder += steps;
            --step;
        }
        modulo -= steps;
    }

    void next()
    {
        modulo += remainder;
        n += step;
        if (modulo > 0)
        {
            modulo -= steps;
            ++n;
        }
    }
};

// The renderer's sum per channel, (p00 w00 + p10 w10 + p01 w01 + p11 w11 + 2^15) >> 16 with the weights the
// products of (256 - subX or subX) and (256 - subY or subY), taken row by row: each row's pair first, exact in
// 32 bits, then the two rows split into high and low bytes so that every product fits the 16-bit multiplies.
// The same integers as the sum of four products, so the same pixels. Then the result over the target pixel
// as the renderer blends a premultiplied pixel: min (src + ((dest (256 - alpha)) >> 8), 255) per channel.
inline void blendSample (juce::uint32* dest, const juce::uint8* top, const juce::uint8* bottom, int subX, int subY)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi32 (0x00ff00ff);

    // The two rows' pixels side by side: p00 p10 p01 p11, then each row's pixels a and b as 16-bit lanes
    // a0 b0 a1 b1 a2 b2 a3 b3.
    const __m128i pixels = _mm_unpacklo_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (top)),
                                               _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bottom)));
    const __m128i byColumn = _mm_unpacklo_epi8 (_mm_shuffle_epi32 (pixels, _MM_SHUFFLE (3, 1, 2, 0)),
                                                _mm_shuffle_epi32 (pixels, _MM_SHUFFLE (2, 0, 3, 1)));
    const __m128i weightsX = _mm_set1_epi32 ((subX << 16) | (256 - subX));
    const __m128i weightsY = _mm_set1_epi32 ((subY << 16) | (256 - subY));

    const __m128i upper = _mm_madd_epi16 (_mm_unpacklo_epi8 (byColumn, zero), weightsX);   // up to 255 * 256
    const __m128i lower = _mm_madd_epi16 (_mm_unpackhi_epi8 (byColumn, zero), weightsX);
    const __m128i rows = _mm_or_si128 (upper, _mm_slli_epi32 (lower, 16));
    const __m128i high = _mm_madd_epi16 (_mm_and_si128 (_mm_srli_epi32 (rows, 8), lowBytes), weightsY);
    const __m128i low = _mm_madd_epi16 (_mm_and_si128 (rows, lowBytes), weightsY);
    const __m128i sum = _mm_add_epi32 (_mm_add_epi32 (_mm_slli_epi32 (high, 8), low), _mm_set1_epi32 (0x8000));
    const __m128i src = _mm_packs_epi32 (_mm_srli_epi32 (sum, 16), zero);   // 16-bit lanes, alpha in lane 3

    const __m128i alpha = _mm_shufflelo_epi16 (src, _MM_SHUFFLE (3, 3, 3, 3));
    const __m128i under = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) *dest), zero);
    const __m128i kept = _mm_srli_epi16 (_mm_mullo_epi16 (under, _mm_sub_epi16 (_mm_set1_epi16 (256), alpha)), 8);
    *dest = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_adds_epu16 (src, kept), zero));
}
} // namespace

OpaqueBlocks::OpaqueBlocks (const juce::Image& image)
{
    if (! image.isValid())
        return;
    columns = ((image.getWidth() + 1) >> shift) + 1;
    blocks.assign ((size_t) (columns * (((image.getHeight() + 1) >> shift) + 1)), 0);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        for (int x = 0; x < image.getWidth(); ++x)
            if (row[x] != 0)
                for (int qy = juce::jmax (0, y - 1); qy <= y; ++qy)
                    for (int qx = juce::jmax (0, x - 1); qx <= x; ++qx)
                        blocks[(size_t) ((qy >> shift) * columns + (qx >> shift))] = 1;
    }
}

void blendTurned (juce::Image& target, juce::Rectangle<int> area, const juce::Image& source, const OpaqueBlocks& opaque,
                  const juce::AffineTransform& transform, juce::Rectangle<float> reach)
{
    const auto inverse = transform.inverted();
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const int maxX = source.getWidth() - 1, maxY = source.getHeight() - 1;
    const auto centre = reach.getCentre();
    const float rx = reach.getWidth() / 2.0f, ry = reach.getHeight() / 2.0f;

    // The source is turned, so a row of the target crosses its lines one after another and the cache cannot
    // foresee them: the two lines a sample a few pixels on will read are asked for ahead.
    constexpr int prefetchDistance = 16;

    for (int y = juce::jmax (area.getY(), (int) std::floor (reach.getY())); y < juce::jmin (area.getBottom(), (int) std::ceil (reach.getBottom())); ++y)
    {
        const float dy = ((float) y + 0.5f - centre.y) / ry;
        if (dy * dy >= 1.0f)
            continue;
        const float half = rx * std::sqrt (1.0f - dy * dy);
        const int x0 = juce::jmax (area.getX(), (int) std::floor (centre.x - half));
        const int x1 = juce::jmin (area.getRight(), (int) std::ceil (centre.x + half));
        const int count = x1 - x0;
        if (count <= 0)
            continue;

        float sx0 = (float) x0 + 0.5f, sy0 = (float) y + 0.5f, sx1 = sx0 + (float) count, sy1 = sy0;
        inverse.transformPoints (sx0, sy0, sx1, sy1);
        Stepper hx ((int) (sx0 * 256.0f), (int) (sx1 * 256.0f), count), hy ((int) (sy0 * 256.0f), (int) (sy1 * 256.0f), count);

        auto* dest = reinterpret_cast<juce::uint32*> (to.getPixelPointer (x0, y));
        for (int i = 0; i < count; ++i, ++dest, hx.next(), hy.next())
        {
            const int loX = hx.n >> 8, loY = hy.n >> 8;
            if (! (juce::isPositiveAndBelow (loX, maxX) && juce::isPositiveAndBelow (loY, maxY)))
                continue;   // the disk's rim: transparent

            // Transparent samples leave the pixel as it is. Most of the disk is empty, in large parts that
            // the block map shows; within the blocks that hold something, testing each sample would cost more
            // than blending it, since the particles lie scattered and the outcome cannot be foreseen.
            if (! opaque.mayHold (loX, loY))
                continue;
            const int aheadX = juce::jlimit (0, maxX, (hx.n + prefetchDistance * hx.step) >> 8);
            const int aheadY = juce::jlimit (0, maxY - 1, (hy.n + prefetchDistance * hy.step) >> 8);
            const auto* ahead = from.getLinePointer (aheadY) + (size_t) aheadX * 4;
            _mm_prefetch (reinterpret_cast<const char*> (ahead), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (ahead + from.lineStride), _MM_HINT_T0);
            const auto* top = from.getLinePointer (loY) + (size_t) loX * 4;
            blendSample (dest, top, top + from.lineStride, hx.n & 255, hy.n & 255);
        }
    }
}
} // namespace veltra::ui
