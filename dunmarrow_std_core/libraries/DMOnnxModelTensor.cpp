// Moving samples between an IntImage and a rank-4 float tensor. The arithmetic is fixed:
// sample x (1 / full scale) in double, stored as float, on the way in; clamp to 0..1,
// x full scale in double and truncation on the way out. With it every 8-bit sample comes
// back unchanged through a model that passes its input through.

#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/OnnxApi.h"

#include <cstddef>

using namespace onnx_api;

namespace {

const char* const kPlanarCheck =
    "tensorShape.size() == 4 && tensorShape[1] == imComponents && tensorShape[2] == imWidth && "
    "tensorShape[3] == imHeight";
const char* const kInterleavedCheck =
    "tensorShape.size() == 4 && tensorShape[1] == imWidth && tensorShape[2] == imHeight && "
    "tensorShape[3] == imComponents";

// The dimensions of a float tensor; anything else (another element type, a sequence or
// map) is refused before its data is read as floats.
std::vector<int64_t> floatTensorShape(OrtValue* tensor)
{
    const OrtApi& a = api();
    require(tensor != nullptr, "tensor != nullptr");
    OrtTensorTypeAndShapeInfo* rawInfo = nullptr;
    check(a.GetTensorTypeAndShape(tensor, &rawInfo));
    TypeShapePtr info(rawInfo);
    ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
    check(a.GetTensorElementType(info.get(), &type));
    require(type == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT,
            "tensorType == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT");
    size_t count = 0;
    check(a.GetDimensionsCount(info.get(), &count));
    std::vector<int64_t> shape(count);
    if (count > 0)
        check(a.GetDimensions(info.get(), shape.data(), count));
    return shape;
}

// The layout's shape check against the image, and a batch that holds at least one image
// (a batch of 0 has no elements to read or write).
void requireImageShape(const std::vector<int64_t>& shape, const IntImage& image, ImageShape imageShape)
{
    const int64_t C = image.componentCount, W = image.width, H = image.height;
    if (imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT)
        require(shape.size() == 4 && shape[1] == C && shape[2] == W && shape[3] == H, kPlanarCheck);
    else
        require(shape.size() == 4 && shape[1] == W && shape[2] == H && shape[3] == C, kInterleavedCheck);
    require(shape[0] >= 1, "tensorShape[0] >= 1");
}

float* tensorData(OrtValue* tensor)
{
    void* data = nullptr;
    check(api().GetTensorMutableData(tensor, &data));
    return static_cast<float*>(data);
}

// Element of sample (x, y, c) is c W H + y W + x planar, (y W + x) C + c interleaved.
struct TensorIndex {
    size_t W, H, C;
    bool planar;
    size_t operator()(size_t x, size_t y, size_t c) const
    {
        return planar ? c * W * H + y * W + x : (y * W + x) * C + c;
    }
};

template <typename S>
void fillTensor(const S* samples, float* tensor, const TensorIndex& at, double scale)
{
    for (size_t y = 0; y < at.H; ++y)
        for (size_t x = 0; x < at.W; ++x)
            for (size_t c = 0; c < at.C; ++c)
                tensor[at(x, y, c)] = static_cast<float>(samples[(y * at.W + x) * at.C + c] * scale);
}

template <typename S>
void readTensor(const float* tensor, S* samples, const TensorIndex& at, double fullScale)
{
    for (size_t y = 0; y < at.H; ++y)
        for (size_t x = 0; x < at.W; ++x)
            for (size_t c = 0; c < at.C; ++c) {
                float v = tensor[at(x, y, c)];
                // Not at least 0 includes not-a-number.
                if (!(v >= 0.0f))
                    v = 0.0f;
                else if (v > 1.0f)
                    v = 1.0f;
                samples[(y * at.W + x) * at.C + c] = static_cast<S>(static_cast<double>(v) * fullScale);
            }
}

TensorIndex indexFor(const IntImage& image, ImageShape imageShape)
{
    return {size_t(image.width), size_t(image.height), size_t(image.componentCount),
            imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT};
}

} // namespace

void DMOnnxModel::imageToTensor(const IntImage& image, OrtValue* tensor, ImageShape imageShape)
{
    requireLayout(imageShape);
    requireImageShape(floatTensorShape(tensor), image, imageShape);
    if (image.width <= 0 || image.height <= 0)
        return;
    require(image.hasBuffer(), "image.data != nullptr");
    float* data = tensorData(tensor);
    const TensorIndex at = indexFor(image, imageShape);
    if (image.depth == IntImage::Depth8)
        fillTensor(image.data8(), data, at, 1.0 / 255.0);
    else
        fillTensor(image.data16(), data, at, 1.0 / 65535.0);
}

void DMOnnxModel::imageSizeForShape(const std::vector<int64_t>& shape, ImageShape imageShape,
                                    int& width, int& height, int& components)
{
    requireLayout(imageShape);
    require(shape.size() == 4 && shape[0] >= 1 && shape[1] >= 1 && shape[2] >= 1 && shape[3] >= 1,
            "tensorShape.size() == 4 && tensorShape[0] >= 1 && tensorShape[1] >= 1 && "
            "tensorShape[2] >= 1 && tensorShape[3] >= 1");
    const bool planar = imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT;
    const int64_t C = planar ? shape[1] : shape[3];
    const int64_t W = planar ? shape[2] : shape[1];
    const int64_t H = planar ? shape[3] : shape[2];
    requireSampleLimit(W, H, C);
    width = static_cast<int>(W);
    height = static_cast<int>(H);
    components = static_cast<int>(C);
}

void DMOnnxModel::sizeImageForTensor(IntImage& image, OrtValue* tensor, ImageShape imageShape)
{
    requireLayout(imageShape);
    int width = 0, height = 0, components = 0;
    imageSizeForShape(floatTensorShape(tensor), imageShape, width, height, components);
    const int format = components == 1 ? IntImage::Grey : (components == 4 ? IntImage::RGBA : IntImage::RGB);
    image.reformat(width, height, format);
}

void DMOnnxModel::tensorToImage(OrtValue* tensor, IntImage& image, ImageShape imageShape)
{
    requireLayout(imageShape);
    requireImageShape(floatTensorShape(tensor), image, imageShape);
    if (image.width <= 0 || image.height <= 0)
        return;
    require(image.hasBuffer(), "image.data != nullptr");
    const float* data = tensorData(tensor);
    const TensorIndex at = indexFor(image, imageShape);
    if (image.depth == IntImage::Depth8)
        readTensor(data, image.data8(), at, 255.0);
    else
        readTensor(data, image.data16(), at, 65535.0);
}
