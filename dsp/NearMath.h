#pragma once

namespace veltra::dsp
{
// exp2, tan, sin and cos worked out in double by series whose error (about 1e-10 at most) lies far under
// a float's rounding step, so that the float result is the correctly rounded one but for rare near-ties.
// Plain branch-free arithmetic, so that loops over arrays of arguments vectorise.

// 2^x for |x| <= 4: e^(x ln2 / 4) by its series to the 9th power, squared twice.
inline double exp2Near (double x) noexcept
{
    const double u = x * (0.6931471805599453 * 0.25);
    double p = 1.0 / 362880.0;                          // 1/9!
    p = p * u + 1.0 / 40320.0;
    p = p * u + 1.0 / 5040.0;
    p = p * u + 1.0 / 720.0;
    p = p * u + 1.0 / 120.0;
    p = p * u + 1.0 / 24.0;
    p = p * u + 1.0 / 6.0;
    p = p * u + 0.5;
    p = p * u + 1.0;
    p = p * u + 1.0;
    p = p * p;
    return p * p;
}

// tan x for 0 <= x <= 1.45 (a little below pi/2): the sine and cosine series to x^15 and x^16.
inline double tanNear (double x) noexcept
{
    const double x2 = x * x;
    double s = 1.0 / 1307674368000.0;                   // 1/15!
    s = s * x2 - 1.0 / 6227020800.0;
    s = s * x2 + 1.0 / 39916800.0;
    s = s * x2 - 1.0 / 362880.0;
    s = s * x2 + 1.0 / 5040.0;
    s = s * x2 - 1.0 / 120.0;
    s = s * x2 + 1.0 / 6.0;
    s = s * x2 - 1.0;
    s = -s * x;                                         // x - x^3/3! + ...
    double c = 1.0 / 20922789888000.0;                  // 1/16!
    c = c * x2 - 1.0 / 87178291200.0;
    c = c * x2 + 1.0 / 479001600.0;
    c = c * x2 - 1.0 / 3628800.0;
    c = c * x2 + 1.0 / 40320.0;
    c = c * x2 - 1.0 / 720.0;
    c = c * x2 + 1.0 / 24.0;
    c = c * x2 - 0.5;
    c = c * x2 + 1.0;                                   // 1 - x^2/2! + ...
    return s / c;
}
// sin x and cos x for 0 <= x <= 2 pi: with y = x - pi, sin x = -sin y and cos x = -cos y, by the series
// to y^23 and y^24 (error below 2e-13).
inline void sinCosNear (double x, double& sine, double& cosine) noexcept
{
    const double y = x - 3.141592653589793;
    const double y2 = y * y;
    double s = -1.0 / 25852016738884976640000.0;        // -1/23!
    s = s * y2 + 1.0 / 51090942171709440000.0;
    s = s * y2 - 1.0 / 121645100408832000.0;
    s = s * y2 + 1.0 / 355687428096000.0;
    s = s * y2 - 1.0 / 1307674368000.0;
    s = s * y2 + 1.0 / 6227020800.0;
    s = s * y2 - 1.0 / 39916800.0;
    s = s * y2 + 1.0 / 362880.0;
    s = s * y2 - 1.0 / 5040.0;
    s = s * y2 + 1.0 / 120.0;
    s = s * y2 - 1.0 / 6.0;
    s = s * y2 + 1.0;
    sine = -s * y;
    double c = 1.0 / 620448401733239439360000.0;        // 1/24!
    c = c * y2 - 1.0 / 1124000727777607680000.0;
    c = c * y2 + 1.0 / 2432902008176640000.0;
    c = c * y2 - 1.0 / 6402373705728000.0;
    c = c * y2 + 1.0 / 20922789888000.0;
    c = c * y2 - 1.0 / 87178291200.0;
    c = c * y2 + 1.0 / 479001600.0;
    c = c * y2 - 1.0 / 3628800.0;
    c = c * y2 + 1.0 / 40320.0;
    c = c * y2 - 1.0 / 720.0;
    c = c * y2 + 1.0 / 24.0;
    c = c * y2 - 0.5;
    c = c * y2 + 1.0;
    cosine = -c;
}
} // namespace veltra::dsp
