// The model work behind AI Upscale and AI Denoise. The commands themselves (window, progress
// box, undo) live with the main window; everything here runs without one, so the sizes, the
// crop bake and the success rule can be checked on their own.

#include "dunmarrow_std_core/libraries/AiImageCommands.h"

#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

#include <cmath>
#include <exception>

#include <sys/stat.h>

namespace {

// Square tiles of 264 pixels, no lead, 8 pixels of overlap blended across the seams.
constexpr int kTileSize = 264;
constexpr int kTileLead = 0;
constexpr int kTileOverlap = 8;

void runModelWorker(const std::string& modelPath, const IntImage& source, IntImage& result,
                    int maximum, AiRunState& state)
{
    try {
        // Only a regular file is a model: a FIFO at the path would hold the worker for ever.
        struct stat st;
        if (::stat(modelPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            state.modelMissing = true;
        } else {
            // The model goes before progress reaches 100: after that store the command may
            // return and the state this worker points into is gone.
            DMOnnxModel model(modelPath);
            model.progress = &state.tilePercent;
            model.cancel = &state.cancel;
            model.maximumOutputWidth = maximum;
            model.maximumOutputHeight = maximum;
            model.runTiled(source, result, kTileSize, kTileLead, kTileOverlap, BATCH_COMPONENTS_WIDTH_HEIGHT);
            state.ok = !state.cancel.load();
        }
    } catch (const std::exception& e) {
        state.ok = false;
        state.error = e.what();
    } catch (...) {
        state.ok = false;
        state.error = "unknown error";
    }
    state.progress.exchange(100);
}

} // namespace

UpscaleTarget upscaleTargetSize(int croppedWidth, int croppedHeight, bool twoX, int limit)
{
    UpscaleTarget target;
    const int d = croppedWidth, e = croppedHeight, M = limit;
    if (d < 1 || e < 1 || d >= M || e >= M) {
        target.refused = true;
        return target;
    }
    const int s = twoX ? 2 : 4;
    int w = s * d, h = s * e;
    if (w > M) {
        w = M;
        h = static_cast<int>(std::trunc(static_cast<double>(e) * M / d));
    }
    if (h > M) {
        h = M;
        w = static_cast<int>(std::trunc(static_cast<double>(d) / e * M));
    }
    target.width = w;
    target.height = h;
    return target;
}

bool upscaleBakesCrop(const PixelInsets& margins, float angle)
{
    return margins.left > 0 || margins.right > 0 || margins.top > 0 || margins.bottom > 0 || angle != 0.0f;
}

void makeUpscaleSource(const IntImage& photo, const PixelInsets& margins, float angle, IntImage& source)
{
    if (!upscaleBakesCrop(margins, angle)) {
        source = photo;
        return;
    }
    const int d = photo.width - margins.left - margins.right;
    const int e = photo.height - margins.top - margins.bottom;
    source.reallocate(0, 0, photo.format, photo.depth);
    photo.cropRotateResize(d, e, &margins, angle, &source);
}

void fitUpscaleResult(IntImage& result, const UpscaleTarget& target)
{
    if (result.width <= target.width)
        return;
    IntImage fitted(0, 0, result.format, result.depth);
    result.cropRotateResize(target.width, target.height, nullptr, 0.0f, &fitted);
    result = std::move(fitted);
}

void makeDenoiseHalf(const IntImage& full, IntImage& half)
{
    const int w = static_cast<int>(static_cast<float>(full.width) * 0.5f);
    const int h = static_cast<int>(static_cast<float>(full.height) * 0.5f);
    half.reallocate(0, 0, full.format, full.depth);
    if (w < 1 || h < 1)
        return;
    full.cropRotateResize(w, h, nullptr, 0.0f, &half);
}

void fitDenoiseResult(const IntImage& result, int width, int height, IntImage& output)
{
    output.reallocate(0, 0, result.format, result.depth);
    result.cropRotateResize(width, height, nullptr, 0.0f, &output);
}

std::string upscaleProgressText(int percent)
{
    return "AI Upscaling, " + std::to_string(percent) + "% done...";
}

std::string denoiseProgressText(int percent)
{
    return "AI Denoising, " + std::to_string(percent) + "% done...";
}

std::string aiModelPath()
{
    return executableFolder() + "/Resources/ai_models/upscaler.onnx";
}

void upscaleWorker(const std::string& modelPath, const IntImage& source, IntImage& result, int maximum,
                   AiRunState& state)
{
    runModelWorker(modelPath, source, result, maximum, state);
}

void denoiseWorker(const std::string& modelPath, const IntImage& source, IntImage& result, int maximum,
                   AiRunState& state)
{
    runModelWorker(modelPath, source, result, maximum, state);
}

bool aiRunSucceeded(const AiRunState& state, const IntImage& result)
{
    return state.progress.load() == 100 && !state.cancel.load() && state.ok && result.width >= 1 &&
           result.height >= 1;
}
