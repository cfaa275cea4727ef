/*
 * Three stored 100-sample curves back both the ClipCurve lookups and two tables of straight pieces
 * built during compilation. segment turns neighbouring samples into a slope and a start. oddPieces
 * mirrors the symmetric curve through the origin into 203 pieces, keyed by trunc(x) + 101.
 * halfStepPieces lays each polarity curve on a half-step grid of 201 pieces, the positive curve
 * first, with the sign folded in.
 */
#include "ClipInfernoUnit.h"

// Stored shaping curves of the Clip Inferno circuit, 100 samples each at 101.97 per unit.
namespace {
// clang-format off
constexpr float symmetricSamples[100] = {
    0.000000f, -0.029709f, -0.060551f, -0.092065f, -0.123603f, -0.154513f, -0.187159f, -0.221905f,
    -0.255099f, -0.283090f, -0.302230f, -0.315056f, -0.326595f, -0.336931f, -0.346148f, -0.354330f,
    -0.361558f, -0.367918f, -0.373492f, -0.378364f, -0.382617f, -0.386383f, -0.389770f, -0.392825f,
    -0.395598f, -0.398135f, -0.400487f, -0.402700f, -0.404823f, -0.406904f, -0.408991f, -0.411046f,
    -0.413004f, -0.414877f, -0.416676f, -0.418411f, -0.420095f, -0.421737f, -0.423349f, -0.424942f,
    -0.426528f, -0.428091f, -0.429615f, -0.431103f, -0.432562f, -0.433996f, -0.435412f, -0.436814f,
    -0.438208f, -0.439599f, -0.440992f, -0.442377f, -0.443744f, -0.445095f, -0.446436f, -0.447771f,
    -0.449102f, -0.450436f, -0.451775f, -0.453123f, -0.454486f, -0.455852f, -0.457211f, -0.458569f,
    -0.459929f, -0.461297f, -0.462677f, -0.464075f, -0.465494f, -0.466940f, -0.468417f, -0.469910f,
    -0.471406f, -0.472914f, -0.474442f, -0.475999f, -0.477595f, -0.479238f, -0.480936f, -0.482699f,
    -0.484535f, -0.486401f, -0.488270f, -0.490170f, -0.492134f, -0.494192f, -0.496375f, -0.498713f,
    -0.501237f, -0.503977f, -0.506965f, -0.510355f, -0.514254f, -0.518619f, -0.523405f, -0.528570f,
    -0.534071f, -0.539865f, -0.545907f, -0.552156f,
};
constexpr float positiveSamples[100] = {
    0.006030f, 0.018090f, 0.030150f, 0.042211f, 0.054272f, 0.066332f, 0.078392f, 0.090452f,
    0.102513f, 0.114573f, 0.126633f, 0.138693f, 0.150754f, 0.162814f, 0.174874f, 0.186934f,
    0.198995f, 0.211055f, 0.223115f, 0.235176f, 0.247236f, 0.259296f, 0.271357f, 0.283417f,
    0.295478f, 0.307538f, 0.319599f, 0.331659f, 0.343719f, 0.355779f, 0.367839f, 0.379901f,
    0.391968f, 0.404037f, 0.416106f, 0.428174f, 0.440239f, 0.452299f, 0.464352f, 0.476396f,
    0.488430f, 0.500540f, 0.512775f, 0.525079f, 0.537396f, 0.549669f, 0.561842f, 0.573858f,
    0.585661f, 0.597195f, 0.608403f, 0.619610f, 0.631061f, 0.642581f, 0.653994f, 0.665125f,
    0.675799f, 0.685839f, 0.695071f, 0.703319f, 0.710408f, 0.716685f, 0.722616f, 0.728200f,
    0.733438f, 0.738329f, 0.742872f, 0.747069f, 0.750918f, 0.754419f, 0.757572f, 0.760446f,
    0.763121f, 0.765612f, 0.767938f, 0.770115f, 0.772159f, 0.774088f, 0.775917f, 0.777664f,
    0.779346f, 0.780959f, 0.782495f, 0.783958f, 0.785355f, 0.786692f, 0.787975f, 0.789210f,
    0.790403f, 0.791561f, 0.792688f, 0.793788f, 0.794857f, 0.795894f, 0.796897f, 0.797864f,
    0.798794f, 0.799685f, 0.800534f, 0.801341f,
};
constexpr float negativeSamples[100] = {
    0.006030f, 0.018090f, 0.030150f, 0.042211f, 0.054272f, 0.066332f, 0.078392f, 0.090452f,
    0.102513f, 0.114573f, 0.126633f, 0.138693f, 0.150754f, 0.162814f, 0.174874f, 0.186935f,
    0.198995f, 0.211055f, 0.223116f, 0.235176f, 0.247236f, 0.259298f, 0.271361f, 0.283426f,
    0.295491f, 0.307555f, 0.319618f, 0.331679f, 0.343736f, 0.355789f, 0.367837f, 0.379965f,
    0.392222f, 0.404551f, 0.416896f, 0.429201f, 0.441408f, 0.453462f, 0.465306f, 0.476885f,
    0.488140f, 0.499450f, 0.511089f, 0.522846f, 0.534510f, 0.545871f, 0.556718f, 0.566840f,
    0.576026f, 0.584066f, 0.590749f, 0.596498f, 0.601880f, 0.606903f, 0.611571f, 0.615891f,
    0.619869f, 0.623512f, 0.626826f, 0.629816f, 0.632490f, 0.634911f, 0.637150f, 0.639224f,
    0.641150f, 0.642944f, 0.644622f, 0.646201f, 0.647697f, 0.649127f, 0.650508f, 0.651835f,
    0.653098f, 0.654300f, 0.655447f, 0.656544f, 0.657595f, 0.658607f, 0.659583f, 0.660528f,
    0.661448f, 0.662341f, 0.663202f, 0.664035f, 0.664840f, 0.665620f, 0.666378f, 0.667115f,
    0.667833f, 0.668534f, 0.669221f, 0.669894f, 0.670551f, 0.671193f, 0.671818f, 0.672427f,
    0.673018f, 0.673592f, 0.674146f, 0.674682f,
};
// clang-format on

// Sample i of a curve, the last one held beyond its end.
constexpr double sampleAt(const float* curve, int i)
{
    // Indices past 99 read sample 99, so the segments there are flat with slope 0; oddPieces
    // reaches i = 101 and halfStepPieces reaches i = 99.
    return curve[i < 100 ? i : 99];
}

// Segment i of a curve, from sample i to i + 1, as y = slope * (position - i) + sample i.
struct Segment {
    double slope, start;
};
constexpr Segment segment(const float* curve, int i)
{
    return {sampleAt(curve, i + 1) - sampleAt(curve, i), sampleAt(curve, i)};
}

constexpr clipcurves::Pieces<2 * clipcurves::kSymmetricCentre + 1> oddPieces()
{
    clipcurves::Pieces<2 * clipcurves::kSymmetricCentre + 1> p{};
    // j runs from -101 to 101 and is stored at j + 101, the same index that shapeSymmetric forms
    // from trunc(x); |x| stays below kScale, so trunc(x) stays within 101 either way.
    for (int j = -clipcurves::kSymmetricCentre; j <= clipcurves::kSymmetricCentre; ++j) {
        // Truncation sends both x in [k, k + 1) and x in (-k - 1, -k] to segment k; on the
        // negative side the curve is mirrored through the origin.
        const int i = j < 0 ? -j : j;
        const Segment s = segment(symmetricSamples, i);
        // Folding i into the offset makes slope * x + offset equal start + slope * (x - i); for i
        // = 2 and x = 2.5 that is sample 2 plus half the step to sample 3.
        const double offset = s.start - s.slope * i;
        p.slope[j + clipcurves::kSymmetricCentre] = s.slope;
        // For j < 0, x is negative and the piece must give -f(-x) = slope * x - offset, so only
        // the offset changes sign.
        p.offset[j + clipcurves::kSymmetricCentre] = j < 0 ? -offset : offset;
    }
    return p;
}

constexpr clipcurves::Pieces<2 * clipcurves::kAsymmetricPieces> halfStepPieces()
{
    clipcurves::Pieces<2 * clipcurves::kAsymmetricPieces> p{};
    // Entries 0..200 come from the positive curve and 201..401 from the negative one, matching the
    // kAsymmetricPieces that shapeAsymmetricAt adds for negative input.
    for (int k = 0; k < 2 * clipcurves::kAsymmetricPieces; ++k) {
        const bool up = k < clipcurves::kAsymmetricPieces;
        const float* curve = up ? positiveSamples : negativeSamples;
        const double sign = up ? 1.0 : -1.0;
        const int j = up ? k : k - clipcurves::kAsymmetricPieces;
        // Piece j covers positions (j - 2) / 2 to (j - 1) / 2; below 0 the position truncates
        // to segment 0 as well.
        const int i = j < 2 ? 0 : (j - 2) / 2;
        // For j = 5, positions 1.5..2 truncate to segment 1. Putting position = x / 2 - 1 into
        // start + slope * (position - i) gives the halved slope and the offset start - slope * (i
        // + 1) below, so x = 5 reads sample 1 plus half its step.
        const Segment s = segment(curve, i);
        // position = x / 2 - 1
        double slope = s.slope / 2, offset = s.start - s.slope * (i + 1);
        // The blend is read as its magnitude: mirrored where it is negative (only below
        // position -0.5, on the first piece).
        if (slope * (j + 0.5) + offset < 0) {
            // The test at the midpoint x = j + 0.5 decides for the whole piece; negating slope and
            // offset together turns the line into -(slope * x + offset).
            slope = -slope;
            offset = -offset;
        }
        // Multiplying by sign here lets negative-polarity reads come out negative straight from
        // the table.
        p.slope[k] = sign * slope;
        p.offset[k] = sign * offset;
    }
    return p;
}
} // namespace

namespace clipcurves {
// count must match the arrays' length of 100, since lookup reads up to samples[count - 1]; minimum
// and scale place sample 0 and set the spacing between samples.
const ClipCurve symmetric{0.0f, 0.970874f, 101.97f, 100, symmetricSamples};
const ClipCurve positive{0.006f, 0.801341f, 101.97f, 100, positiveSamples};
const ClipCurve negative{0.006f, 0.674682f, 101.97f, 100, negativeSamples};
// constexpr makes both builders run during compilation, so the tables exist before any processing,
// and an out-of-range index stops the build.
constexpr Pieces<2 * kSymmetricCentre + 1> symmetricOdd = oddPieces();
constexpr Pieces<2 * kAsymmetricPieces> asymmetric = halfStepPieces();
} // namespace clipcurves
