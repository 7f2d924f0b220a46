// Interpolation kernels of the image object: plain functions of the distance from the sample point.
#include "imagelib/Raster.h"

#include <cmath>

namespace {

constexpr float kKernelPi = 3.1415927f;

} // namespace

// The function is built from truncated cubes p(u) = u³ for u > 0. The result is 2/3 at 0 and 1/6
// at ±1. At -2 and below all four terms are zero, and past 2 it returns 0.
float CRaster::KernelBSpline(float x)
{
    if (x > 2.0f)
        return 0.0f;
    auto p = [](float u) { return u > 0.0f ? u * u * u : 0.0f; };
    return (p(x + 2.0f) - 4.0f * p(x + 1.0f) + 6.0f * p(x) - 4.0f * p(x - 1.0f)) / 6.0f;
}

// The tent is 1 at 0 and falls linearly to 0 at ±1.
float CRaster::KernelLinear(float t)
{
    if (t < -1.0f)
        return 0.0f;
    if (t < 0.0f)
        return 1.0f + t;
    if (t < 1.0f)
        return 1.0f - t;
    return 0.0f;
}

// This equals KernelGeneralizedCubic with a = -1. It is 1 at 0 and 0 at ±1 and ±2.
float CRaster::KernelCubic(float t)
{
    float u = std::fabs(t);
    if (u < 1.0f)
        return 1.0f - 2.0f * u * u + u * u * u;
    if (u < 2.0f)
        return 4.0f - 8.0f * u + 5.0f * u * u - u * u * u;
    return 0.0f;
}

// a sets the negative lobe, and InterpolationBicubic2 uses -0.5. Example with a = -0.5 and t =
// 0.5: 1.5·0.125 - 2.5·0.25 + 1 = 0.5625.
float CRaster::KernelGeneralizedCubic(float t, float a)
{
    float u = std::fabs(t);
    if (u < 1.0f)
        return (a + 2.0f) * u * u * u - (a + 3.0f) * u * u + 1.0f;
    if (u < 2.0f)
        return a * u * u * u - 5.0f * a * u * u + 8.0f * a * u - 4.0f * a;
    return 0.0f;
}

// The result is sin(πt)/(πt) windowed by the same shape at t/r. It is 1 at t = 0, which avoids
// 0/0, and 0 for |t| > r. The point lookup uses r = 6 with neighbours up to 6 away.
float CRaster::KernelLanczosSinc(float t, float r)
{
    if (std::fabs(t) > r)
        return 0.0f;
    if (t == 0.0f)
        return 1.0f;
    float pit = kKernelPi * t;
    float pitr = pit / r;
    return (std::sin(pitr) / pitr) * (std::sin(pit) / pit);
}

float CRaster::KernelBox(float x)
{
    // The interval is half-open, so a point exactly between two pixels gives weight 1 only to the
    // one at distance -0.5.
    return x >= -0.5f && x < 0.5f ? 1.0f : 0.0f;
}

// The function is 1 at 0 and 0 at ±1, with zero slope at 0 and ±1.
float CRaster::KernelHermite(float x)
{
    if (x < -1.0f)
        return 0.0f;
    if (x < 0.0f)
        return (-2.0f * x - 3.0f) * x * x + 1.0f;
    if (x < 1.0f)
        return (2.0f * x - 3.0f) * x * x + 1.0f;
    return 0.0f;
}

// This is the Hermite shape scaled by 0.92 and shifted up by 1. It is 1 at 0, nears 0.08 just
// inside ±1, and returns 0 from ±1 outward.
float CRaster::KernelHamming(float x)
{
    if (x < -1.0f)
        return 0.0f;
    if (x < 0.0f)
        return 0.92f * (-2.0f * x - 3.0f) * x * x + 1.0f;
    if (x < 1.0f)
        return 0.92f * (2.0f * x - 3.0f) * x * x + 1.0f;
    return 0.0f;
}

// There is no window and no cut-off. The value is zero at every nonzero integer.
float CRaster::KernelSinc(float x)
{
    if (x == 0.0f)
        return 1.0f;
    return std::sin(kKernelPi * x) / (kKernelPi * x);
}

// At 0 the three terms sum to 1. No range check is made.
float CRaster::KernelBlackman(float x)
{
    return 0.42f + 0.5f * std::cos(kKernelPi * x) + 0.08f * std::cos(6.2831855f * x);
}

float CRaster::KernelBessel(float x)
{
    // Zero is handled separately to avoid dividing by zero.
    if (x == 0.0f)
        return 0.7853982f;
    return static_cast<float>(KernelBessel_Order1(kKernelPi * x) / (2.0f * x));
}

float CRaster::KernelGaussian(float x)
{
    return std::exp(-2.0f * x * x) * 0.7978846f;
}

// Three parabolas give 0.75 at 0, meet at ±0.5 with value 0.5, and reach 0 at ±1.5.
float CRaster::KernelQuadratic(float x)
{
    if (x < -1.5f)
        return 0.0f;
    if (x < -0.5f)
        return 0.5f * (x + 1.5f) * (x + 1.5f);
    if (x < 0.5f)
        return 0.75f - x * x;
    if (x < 1.5f)
        return 0.5f * (x - 1.5f) * (x - 1.5f);
    return 0.0f;
}

// The constants are named by the fractions they hold. The value is 8/9 at 0 and 1/18 at ±1.
float CRaster::KernelMitchell(float x)
{
    constexpr float k16_9 = 1.7777778f, k10_3 = 3.3333333f, k7_18 = 0.3888889f, k7_6 = 1.1666666f;
    constexpr float k8_9 = 0.8888889f;
    if (x < -2.0f)
        return 0.0f;
    if (x < -1.0f)
        return k16_9 + x * (k10_3 + x * (2.0f + x * k7_18));
    if (x < 0.0f)
        return k8_9 + x * x * (-2.0f - x * k7_6);
    if (x < 1.0f)
        return k8_9 + x * x * (-2.0f + x * k7_6);
    if (x < 2.0f)
        return k16_9 + x * (-k10_3 + x * (2.0f - x * k7_18));
    return 0.0f;
}

// The value is 1 at 0 and 0 at ±1 and ±2.
float CRaster::KernelCatrom(float x)
{
    if (x < -2.0f)
        return 0.0f;
    if (x < -1.0f)
        return 0.5f * (((x + 5.0f) * x + 8.0f) * x + 4.0f);
    if (x < 0.0f)
        return 0.5f * ((-5.0f - 3.0f * x) * x * x + 2.0f);
    if (x < 1.0f)
        return 0.5f * ((3.0f * x - 5.0f) * x * x + 2.0f);
    if (x < 2.0f)
        return 0.5f * (((5.0f - x) * x - 8.0f) * x + 4.0f);
    return 0.0f;
}

// This is a rational function of x² evaluated by Horner's rule from the highest coefficient down.
// KernelBessel_Order1 multiplies it by x for |x| < 8.
double CRaster::KernelBessel_J1(double x)
{
    static const double kNum[] = {581199354001606115328.0, -66721065689249161216.0, 2316433580634002432.0,
                                  -35888175699101060.0,    290879526383477.56,      -1322983480332.1265,
                                  3413234182.3017006,      -4695753.530642996,      2701.1227108923235};
    static const double kDen[] = {1162398708003212230656.0, 11857707121903210496.0, 60920613989175216.0,
                                  208166122130760.75,       524371026216.76495,     1013863514.358674,
                                  1501793.5949985855,       1606.9315734814877,     1.0};
    double z = x * x, p = kNum[8], q = kDen[8];
    for (int i = 7; i >= 0; --i) {
        p = p * z + kNum[i];
        q = q * z + kDen[i];
    }
    return p / q;
}

// This is a rational function of (8/x)², used with KernelBessel_Q1 for |x| >= 8.
double CRaster::KernelBessel_P1(double x)
{
    static const double kNum[] = {35224.66491336798,  62758.84524716128,  31353.963110915956,
                                  4985.4832060594335, 211.15291828539623, 1.2571716929145342};
    static const double kDen[] = {35224.66491336798, 62694.34695935605,  31240.406381904104,
                                  4930.396490181089, 203.07751891347593, 1.0};
    double w = (8.0 / x) * (8.0 / x), p = kNum[5], q = kDen[5];
    for (int i = 4; i >= 0; --i) {
        p = p * w + kNum[i];
        q = q * w + kDen[i];
    }
    return p / q;
}

double CRaster::KernelBessel_Q1(double x)
{
    static const double kNum[] = {351.17519143035526, 721.0391804904475, 425.98730116544425,
                                  83.18989576738508,  4.568171629551227, 0.03532840052740124};
    static const double kDen[] = {7491.737417180912,  15414.177339265098, 9152.231701516992,
                                  1811.1867005523513, 103.81875854621337, 1.0};
    double w = (8.0 / x) * (8.0 / x), p = kNum[5], q = kDen[5];
    for (int i = 4; i >= 0; --i) {
        p = p * w + kNum[i];
        q = q * w + kDen[i];
    }
    return p / q;
}

// The first-order Bessel function is odd in x. It works on |x| with the rational fit below 8 and
// the sine–cosine form beyond, then restores the sign. r2 holds 1/√2.
double CRaster::KernelBessel_Order1(double x)
{
    if (x == 0.0)
        return 0.0;
    double p = std::fabs(x);
    if (p < 8.0)
        return x * KernelBessel_J1(p);
    const double s = static_cast<float>(std::sin(p)), c = static_cast<float>(std::cos(p));
    const double r2 = static_cast<float>(1.0 / std::sqrt(2.0));
    double q = std::sqrt(2.0 / (kKernelPi * p)) *
               (KernelBessel_P1(p) * (s - c) * r2 + (8.0 / p) * KernelBessel_Q1(p) * (s + c) * r2);
    return x < 0.0 ? -q : q;
}
