// The tiled run: square tiles whose last column and row are pulled back inside the image,
// each enlarged by the model and laid over its neighbours with a linear alpha ramp across
// the overlap, so no seam shows where one inference meets the next.

#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/OnnxApi.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace onnx_api;

namespace {

// The tile at (x, y) when it reaches outside a source smaller than one tile: every pixel
// outside repeats the nearest edge pixel, so the model sees no made-up border.
void copyRegionRepeatingEdges(const IntImage& source, IntImage& tile, int x, int y)
{
    if (!source.hasBuffer() || !tile.hasBuffer())
        return;
    const int W = source.width, H = source.height;
    parallelFor(0, tile.height, [&](int row) {
        const int sy = std::clamp(y + row, 0, H - 1);
        Rgba16 px;
        for (int col = 0; col < tile.width; ++col) {
            source.pixel16(std::clamp(x + col, 0, W - 1), sy, px);
            tile.setPixel16(col, row, px);
        }
    });
}

// Lowers the alpha of the blend tile's first columns (left) and first rows (top) to the
// ramp, never raising it.
void rampEdges(IntImage& blend, const std::vector<float>& ramp, bool left, bool top)
{
    const int n = static_cast<int>(ramp.size());
    const int w = blend.width;
    parallelFor(0, blend.height, [&](int row) {
        uint16_t* p = blend.data16() + size_t(row) * size_t(w) * 4;
        if (left) {
            for (int k = 0; k < std::min(n, w); ++k) {
                const auto a = static_cast<uint16_t>(65535.0f * ramp[size_t(k)]);
                p[size_t(k) * 4 + 3] = std::min(p[size_t(k) * 4 + 3], a);
            }
        }
        if (top && row < n) {
            const auto a = static_cast<uint16_t>(65535.0f * ramp[size_t(row)]);
            for (int x = 0; x < w; ++x)
                p[size_t(x) * 4 + 3] = std::min(p[size_t(x) * 4 + 3], a);
        }
    });
}

} // namespace

std::vector<float> edgeRamp(int lead, int overlap, float scale)
{
    const int zeros = std::max(0, static_cast<int>(static_cast<float>(lead) * scale));
    const int n = std::max(0, static_cast<int>(static_cast<float>(overlap) * scale));
    std::vector<float> ramp(size_t(zeros), 0.0f);
    ramp.reserve(size_t(zeros) + size_t(n));
    const float step = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        ramp.push_back(static_cast<float>(i) * step);
    return ramp;
}

void DMOnnxModel::runTiled(const IntImage& source, IntImage& destination, int tileSize, int lead,
                           int overlap, ImageShape imageShape)
{
    requireLayout(imageShape);
    const int T = tileSize;
    const int S = T - lead - overlap;
    require(lead >= 0 && overlap >= 0 && S >= 1, "lead >= 0 && overlap >= 0 && tileSize - lead - overlap >= 1");
    const int W = source.width, H = source.height;
    if (W < 1 || H < 1)
        return;
    const float perStep = 1.0f / static_cast<float>(S);
    const int columns = static_cast<int>(std::ceil(static_cast<float>(W) * perStep));
    const int rows = static_cast<int>(std::ceil(static_cast<float>(H) * perStep));
    const int total = columns * rows;
    const double aspect = static_cast<double>(W) / static_cast<double>(H);

    IntImage tileInput(T, T, source.format, source.depth);
    IntImage tileOutput(T, T, source.format, source.depth);
    IntImage shrunkOutput(0, 0, source.format, source.depth);
    IntImage blend(T, T, IntImage::RGBA, IntImage::Depth16);

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int x = j * S + T > W ? W - T : j * S;
            const int y = i * S + T > H ? H - T : i * S;
            if (x >= 0 && y >= 0)
                source.copyRegionTo(tileInput, x, y);
            else
                copyRegionRepeatingEdges(source, tileInput, x, y);

            run(tileInput, tileOutput, imageShape);

            double s = static_cast<double>(tileOutput.width) / static_cast<double>(tileInput.width);
            double D = std::trunc(s * W), E = std::trunc(s * H);
            if (maximumOutputWidth >= 1 && D > maximumOutputWidth) {
                D = maximumOutputWidth;
                E = std::trunc(maximumOutputWidth / aspect);
            }
            if (maximumOutputHeight >= 1 && E > maximumOutputHeight) {
                E = maximumOutputHeight;
                D = std::trunc(maximumOutputHeight * aspect);
            }
            // A result too large to hold is refused before any allocation (and before the
            // conversion to int could overflow); an empty side is left to the resize.
            requireSampleLimit(static_cast<int64_t>(std::max(D, 1.0)), static_cast<int64_t>(std::max(E, 1.0)),
                               destination.componentCount);

            const IntImage* result = &tileOutput;
            const double f = D / (s * W);
            if (f < 1.0) {
                if (shrunkOutput.format != tileOutput.format || shrunkOutput.depth != tileOutput.depth)
                    shrunkOutput.reallocate(0, 0, tileOutput.format, tileOutput.depth);
                tileOutput.scaledToFit(static_cast<int>(std::ceil(tileOutput.width * f)),
                                       static_cast<int>(std::ceil(tileOutput.height * f)), &shrunkOutput);
                result = &shrunkOutput;
                s = static_cast<double>(shrunkOutput.width) / static_cast<double>(tileInput.width);
            }

            blend.copyFrom(*result, false, false);
            if (i > 0 || j > 0)
                rampEdges(blend, edgeRamp(lead, overlap, static_cast<float>(s)), j > 0, i > 0);

            destination.resize(static_cast<int>(D), static_cast<int>(E));
            destination.composite(blend, static_cast<int>(x * s), static_cast<int>(y * s), BlendStandard);

            const int done = i * columns + j + 1;
            const int percent = static_cast<int>(static_cast<float>(done * 100) / static_cast<float>(total));
            const bool cancelled = cancel ? cancel->load() : false;
            std::printf("tile %i of %i, %f percent, cancel %i\n", done, total, static_cast<double>(percent),
                        cancelled ? 1 : 0);
            if (progress) {
                progress->exchange(percent);
                if (cancelled)
                    return;
            }
        }
    }
}
