#pragma once
// One ONNX Runtime session over one model file, run on images once or tile by tile.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class IntImage;
struct OrtEnv;
struct OrtSession;
struct OrtValue;

// The tensor layout: 0 planar {1, C, W, H}, 1 interleaved {1, W, H, C}. Both lists put the
// width before the height while the elements run row by row.
enum ImageShape : int32_t {
    BATCH_COMPONENTS_WIDTH_HEIGHT = 0,
    BATCH_WIDTH_HEIGHT_COMPONENTS = 1,
};

// A failure of the runtime (its message and error code) or of one of the wrapper's checks
// (the check's text, code 1).
class DMOnnxError : public std::runtime_error {
public:
    DMOnnxError(const std::string& message, int code);
    int code;
};

class DMOnnxModel {
public:
    // Called with the tensor's float data and the image's width, height and components.
    using TensorHook = std::function<void(float* data, int width, int height, int components)>;

    // Most samples (width x height x components) an image made from a model's output, or the
    // destination of a tiled run, may have: 2 GiB at 16 bits.
    static constexpr int64_t kMaxImageSamples = int64_t(1) << 30;
    // The largest model file read: the format itself cannot describe more than 2 GiB.
    static constexpr size_t kMaxModelBytes = size_t(2) << 30;

    // Field order is destruction order in reverse: hooks, then session, then environment.
    struct EnvRelease { void operator()(OrtEnv* env) const; };
    struct SessionRelease { void operator()(OrtSession* session) const; };
    std::unique_ptr<OrtEnv, EnvRelease> environment;
    std::unique_ptr<OrtSession, SessionRelease> session;
    TensorHook inputHook;                        // empty unless the owner sets it
    TensorHook outputHook;                       // empty unless the owner sets it
    std::atomic<int32_t>* progress = nullptr;    // percent done of a tiled run; null none
    std::atomic<bool>* cancel = nullptr;         // polled after every tile; null none
    int maximumOutputWidth = -1;                 // below 1: no limit
    int maximumOutputHeight = -1;                // below 1: no limit

    // Opens the model (UTF-8 path) with default session options on the CPU; throws
    // DMOnnxError with the runtime's message when it cannot, and with one naming the path
    // when the path is not a regular file (a FIFO, a device) or is larger than
    // kMaxModelBytes.
    explicit DMOnnxModel(const std::string& modelPath);
    ~DMOnnxModel();
    DMOnnxModel(const DMOnnxModel&) = delete;
    DMOnnxModel& operator=(const DMOnnxModel&) = delete;

    // One inference over the whole input through the model's first input and output; the
    // output is re-created at the model's output size and components, keeping its depth.
    void run(const IntImage& input, IntImage& output, ImageShape imageShape);
    // The whole source through square tiles of tileSize whose origins lie
    // tileSize - lead - overlap apart, the seams blended over the overlap; the destination
    // gets the enlarged (or size-limited) result. Stops after a tile when cancelled.
    void runTiled(const IntImage& source, IntImage& destination, int tileSize, int lead,
                  int overlap, ImageShape imageShape);

    // ---- Tensor conversion (DMOnnxModelTensor.cpp) ----
    // Fills a float tensor of the image's shape with its samples scaled to 0..1.
    static void imageToTensor(const IntImage& image, OrtValue* tensor, ImageShape imageShape);
    // Gives the image the tensor's width, height and components (1 grey, 4 RGBA, else
    // RGB), keeping its depth.
    static void sizeImageForTensor(IntImage& image, OrtValue* tensor, ImageShape imageShape);
    // Writes the tensor, clamped to 0..1 and truncated, into an image of its shape.
    static void tensorToImage(OrtValue* tensor, IntImage& image, ImageShape imageShape);
    // The width, height and components sizeImageForTensor reads from a shape; throws when
    // the shape is not four dimensions of at least 1 or the image would exceed the limit.
    static void imageSizeForShape(const std::vector<int64_t>& shape, ImageShape imageShape,
                                  int& width, int& height, int& components);
};

// The alpha ramp over a tile's overlap: trunc(lead x scale) zeros, then i / n for
// i = 0 .. n - 1 with n = trunc(overlap x scale), in single precision.
std::vector<float> edgeRamp(int lead, int overlap, float scale);
