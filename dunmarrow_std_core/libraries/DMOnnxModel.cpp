/*
 * Runs an ONNX model on one image at a time through the C interface of ONNX Runtime, on the CPU.
 * The constructor reads the model file and makes the environment and session that run then uses
 * for each image: image to tensor, model, tensor back to image. Calls that return a status go
 * through check, which turns a failure into a DMOnnxError. Raw handles are given to owning objects
 * straight after creation, so such an exception leaks none of them.
 */
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/OnnxApi.h"
#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace {

// The table is fetched before main; ONNX Runtime is loaded with the program, so its own
// start-up has run by then.
const OrtApi* const g_ortApi = OrtGetApiBase()->GetApi(16);

// Serves as the error text of requireLayout and must be kept equal to the condition tested there.
const char* const kLayoutCheck =
    "imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT || imageShape == BATCH_WIDTH_HEIGHT_COMPONENTS";

} // namespace

namespace onnx_api {

// GetApi answers null when the loaded runtime is too old for the requested version; that shows up
// here, at the first use, as an exception and not as a crash before main.
const OrtApi& api()
{
    if (!g_ortApi)
        throw DMOnnxError("ONNX Runtime does not offer API version 16", ORT_FAIL);
    return *g_ortApi;
}

// Takes over the status; null means success. The message is copied into a string first, because
// its text belongs to the status and goes with it.
void check(OrtStatus* status)
{
    if (!status)
        return;
    const OrtApi& a = api();
    const std::string message = a.GetErrorMessage(status);
    const int code = static_cast<int>(a.GetErrorCode(status));
    a.ReleaseStatus(status);
    throw DMOnnxError(message, code);
}

void require(bool condition, const char* text)
{
    if (!condition)
        throw DMOnnxError(text, ORT_FAIL);
}

void requireLayout(ImageShape imageShape)
{
    require(imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT || imageShape == BATCH_WIDTH_HEIGHT_COMPONENTS,
            kLayoutCheck);
}

// Whole-number division keeps the test exact: with a limit of 100, 3 components and width 10, the
// height may be 100 / 30 = 3 (90 samples), while 4 would make 120. The order matters too: the
// checks for at least 1 come before the divisions, and the width check keeps components * width
// within the limit.
void requireSampleLimit(int64_t width, int64_t height, int64_t components)
{
    const int64_t limit = DMOnnxModel::kMaxImageSamples;
    // Divided step by step: the product itself could overflow.
    require(width >= 1 && height >= 1 && components >= 1 && components <= limit
                && width <= limit / components && height <= limit / (components * width),
            "imWidth * imHeight * imComponents <= kMaxImageSamples");
}

AllocatedName::~AllocatedName()
{
    // A destructor cannot raise: a failed free is dropped with its status.
    if (fName)
        if (OrtStatus* status = api().AllocatorFree(fAllocator, fName))
            api().ReleaseStatus(status);
}

} // namespace onnx_api

using namespace onnx_api;

DMOnnxError::DMOnnxError(const std::string& message, int errorCode)
    : std::runtime_error(message), code(errorCode)
{
}

// An environment exists only after api() has succeeded, so the call cannot throw during
// destruction.
void DMOnnxModel::EnvRelease::operator()(OrtEnv* env) const
{
    api().ReleaseEnv(env);
}

void DMOnnxModel::SessionRelease::operator()(OrtSession* s) const
{
    api().ReleaseSession(s);
}

DMOnnxModel::DMOnnxModel(const std::string& modelPath)
{
    const OrtApi& a = api();
    OrtEnv* env = nullptr;
    check(a.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "", &env));
    // Owned from here on: if a later step throws, the destructor of DMOnnxModel does not run, but
    // its finished members are still destroyed.
    environment.reset(env);
    check(a.SetLanguageProjection(env, ORT_PROJECTION_CPLUSPLUS));

    // Default options, CPU only. No custom-operator library is ever registered: the model
    // file lies outside the program and must not bring code of its own.
    OrtSessionOptions* rawOptions = nullptr;
    check(a.CreateSessionOptions(&rawOptions));
    SessionOptionsPtr options(rawOptions);
    // The bytes are read here, from a regular file only: the runtime would open whatever
    // the path names and wait for ever on a FIFO or read a device without end.
    std::vector<unsigned char> bytes;
    if (!platform::readRegularFile(modelPath, kMaxModelBytes, bytes))
        throw DMOnnxError("Load model from " + modelPath + " failed: not a readable regular file of at most "
                              + std::to_string(kMaxModelBytes >> 20) + " MB",
                          ORT_NO_SUCHFILE);
    OrtSession* s = nullptr;
    check(a.CreateSessionFromArray(env, bytes.data(), bytes.size(), options.get(), &s));
    session.reset(s);
}

DMOnnxModel::~DMOnnxModel() = default;

void DMOnnxModel::run(const IntImage& input, IntImage& output, ImageShape imageShape)
{
    requireLayout(imageShape);
    const OrtApi& a = api();

    OrtMemoryInfo* rawInfo = nullptr;
    check(a.CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeDefault, &rawInfo));
    MemoryInfoPtr memoryInfo(rawInfo);

    const int64_t C = input.componentCount, W = input.width, H = input.height;
    // Width comes before height in both layouts: a 640 x 480 image of 3 components gives {1, 3,
    // 640, 480} or {1, 640, 480, 3}.
    int64_t dims[4] = {1, C, W, H};
    if (imageShape == BATCH_WIDTH_HEIGHT_COMPONENTS) {
        dims[1] = W;
        dims[2] = H;
        dims[3] = C;
    }

    OrtAllocator* rawAllocator = nullptr;
    check(a.CreateAllocator(session.get(), memoryInfo.get(), &rawAllocator));
    AllocatorPtr allocator(rawAllocator);

    OrtValue* rawInput = nullptr;
    check(a.CreateTensorAsOrtValue(allocator.get(), dims, 4, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT,
                                   &rawInput));
    ValuePtr inputTensor(rawInput);
    imageToTensor(input, inputTensor.get(), imageShape);
    // Runs between filling the tensor and the model run, on the tensor's own floats, so what the
    // hook changes is what the model sees.
    if (inputHook) {
        float* data = nullptr;
        check(a.GetTensorMutableData(inputTensor.get(), reinterpret_cast<void**>(&data)));
        inputHook(data, input.width, input.height, input.componentCount);
    }

    // Declared after the allocator, so the names are freed before it goes. Only input 0 and output
    // 0 of the model are used.
    AllocatedName inputName(allocator.get());
    AllocatedName outputName(allocator.get());
    check(a.SessionGetInputName(session.get(), 0, allocator.get(), inputName.out()));
    check(a.SessionGetOutputName(session.get(), 0, allocator.get(), outputName.out()));

    // Null asks the runtime to allocate the output tensor itself.
    OrtValue* rawOutput = nullptr;
    {
        OrtRunOptions* rawRunOptions = nullptr;
        check(a.CreateRunOptions(&rawRunOptions));
        RunOptionsPtr runOptions(rawRunOptions);
        const char* inputNames[1] = {inputName.get()};
        const char* outputNames[1] = {outputName.get()};
        const OrtValue* inputs[1] = {inputTensor.get()};
        check(a.Run(session.get(), runOptions.get(), inputNames, inputs, 1, outputNames, 1, &rawOutput));
    }
    ValuePtr outputTensor(rawOutput);

    // The first touch of output: a failed model run leaves it as it was. Sizing comes before the
    // hook, which is passed these dimensions.
    sizeImageForTensor(output, outputTensor.get(), imageShape);
    if (outputHook) {
        float* data = nullptr;
        check(a.GetTensorMutableData(outputTensor.get(), reinterpret_cast<void**>(&data)));
        outputHook(data, output.width, output.height, output.componentCount);
    }
    tensorToImage(outputTensor.get(), output, imageShape);
}
