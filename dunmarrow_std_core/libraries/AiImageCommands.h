#pragma once
// What the AI upscale and denoise commands compute away from the window: the target size,
// whether the crop is baked first, the images handed to the model and back, the progress
// texts, and the worker bodies that run the model on a background thread.

#include <atomic>
#include <cstdint>
#include <string>

class IntImage;
struct PixelInsets;

// The largest width or height a photo may reach by upscaling, and the model's output limit.
constexpr int kAiMaximumDimension = 10000;

// The size an upscale aims at for a cropped size d x e. refused: d or e is already at the
// limit, and nothing is upscaled.
struct UpscaleTarget {
    int width = 0;
    int height = 0;
    bool refused = false;
};
UpscaleTarget upscaleTargetSize(int croppedWidth, int croppedHeight, bool twoX,
                                int limit = kAiMaximumDimension);

// A crop is baked into the source whenever it changes the picture at all: any margin, or a
// straighten angle with no margin (deleting the crop afterwards must not lose the rotation).
bool upscaleBakesCrop(const PixelInsets& margins, float angle);

// The source of an upscale: the photo (8-bit RGB) with the crop baked in when it has one.
void makeUpscaleSource(const IntImage& photo, const PixelInsets& margins, float angle,
                       IntImage& source);
// The model's output brought to the target: resampled when wider, kept as made otherwise.
void fitUpscaleResult(IntImage& result, const UpscaleTarget& target);

// Denoising works on a half-size copy: trunc(W x 0.5) x trunc(H x 0.5) in single precision.
void makeDenoiseHalf(const IntImage& full, IntImage& half);
// The model's output resampled back to the photo's own size, into output.
void fitDenoiseResult(const IntImage& result, int width, int height, IntImage& output);

std::string upscaleProgressText(int percent);
std::string denoiseProgressText(int percent);

// The model file the commands use: "Resources/ai_models/upscaler.onnx" beside the program.
std::string aiModelPath();

// What a command shares with its worker for the whole run. The model counts its tiles in
// tilePercent, which reaches 100 on the last tile while the worker still runs; progress
// stays 0 until the worker's very last access, its store of 100 (also after a failure or a
// cancel). Everything else the worker writes before that store, so the command reads it
// once progress has reached 100, and may then let the state go.
struct AiRunState {
    std::atomic<int32_t> tilePercent{0};
    std::atomic<int32_t> progress{0};
    std::atomic<bool> cancel{false};
    bool ok = false;             // the tiled run went through to its last tile
    bool modelMissing = false;   // no model file where the program looks for it
    std::string error;           // the runtime's message when the model failed
};

// The worker bodies: run the model over the source into the result (size-limited to
// maximum in both directions), record how it went in the state and store 100.
void upscaleWorker(const std::string& modelPath, const IntImage& source, IntImage& result,
                   int maximum, AiRunState& state);
void denoiseWorker(const std::string& modelPath, const IntImage& source, IntImage& result,
                   int maximum, AiRunState& state);

// Whether a run finished and may be committed: progress 100, not cancelled, the model ran
// to the end and left a picture.
bool aiRunSucceeded(const AiRunState& state, const IntImage& result);
