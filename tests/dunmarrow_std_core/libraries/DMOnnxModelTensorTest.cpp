// Moving samples between images and float tensors: the scale, the clamp, the truncation,
// both layouts and the checks that stop a tensor of the wrong shape or type.
#include <gtest/gtest.h>

#include <onnxruntime_cxx_api.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"
#include "tests/support/OnnxTestSupport.h"

namespace {

using testsupport::onnxErrorOf;

// Refusals are recognised by their exact text, which is spelled as the condition that must hold.
// Rewording such a condition breaks these tests even if its meaning stays the same.
const char* const kPlanarCheck = testsupport::kPlanarShapeCheck;
// Here the component count comes last, and width and height move up to places 1 and 2.
const char* const kInterleavedCheck =
    "tensorShape.size() == 4 && tensorShape[1] == imWidth && tensorShape[2] == imHeight && "
    "tensorShape[3] == imComponents";
const char* const kLayoutCheck =
    "imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT || imageShape == BATCH_WIDTH_HEIGHT_COMPONENTS";

// A float tensor over a buffer of the test's own, so every element can be read back.
struct Tensor {
    // The tensor value points into this buffer and neither copies nor owns it, so the vector must
    // not be resized once the value exists.
    std::vector<float> data;
    std::vector<int64_t> shape;
    // Empty until the constructor body has sized the buffer. Ort::Value cannot be copied, so a
    // Tensor cannot be either, and no two of them share a buffer.
    Ort::Value value{nullptr};

    explicit Tensor(std::vector<int64_t> dims, float fill = 0.0f) : shape(std::move(dims))
    {
        // The element count is the product of the dimensions: {1, 3, 4, 3} gives 36. A zero
        // dimension gives an empty buffer, which the batch-of-zero row further down relies on.
        size_t n = 1;
        for (int64_t d : shape)
            n *= size_t(d);
        // Has to come before CreateTensor, which takes the address of the data as it is at that
        // moment.
        data.assign(n, fill);
        const Ort::MemoryInfo info = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeDefault);
        value = Ort::Value::CreateTensor<float>(info, data.data(), data.size(), shape.data(), shape.size());
    }
    // Lends the raw handle through the value's conversion; ownership stays with the member.
    OrtValue* get() { return value; }
};

// The sample is cast to the depth's type, so it must fit: up to 255 for 8 bits and 65535 for 16.
IntImage oneSampleImage(int depth, int sample)
{
    IntImage im(1, 1, IntImage::Grey, depth);
    if (depth == IntImage::Depth8)
        im.data8()[0] = uint8_t(sample);
    else
        im.data16()[0] = uint16_t(sample);
    return im;
}

// The index counts samples, not pixels or bytes, and the result is widened to int so that one
// comparison serves both depths.
int sampleAt(const IntImage& im, size_t i)
{
    return im.depth == IntImage::Depth8 ? im.data8()[i] : im.data16()[i];
}

} // namespace

TEST(DMOnnxModelTensor, SamplesScaleToUnitRange)
{
    struct Row { int depth; int sample; float expected; };
    const Row rows[] = {
        {IntImage::Depth8, 0, 0.0f},
        {IntImage::Depth8, 128, 0.50196081f},
        {IntImage::Depth8, 255, 1.0f},
        {IntImage::Depth16, 0, 0.0f},
        {IntImage::Depth16, 65535, 1.0f},
    };
    for (const Row& r : rows) {
        const IntImage im = oneSampleImage(r.depth, r.sample);
        // Prefilled with -7, which no scaled sample can be, so an element left unwritten fails
        // even in the rows that expect 0.
        Tensor t({1, 1, 1, 1}, -7.0f);
        DMOnnxModel::imageToTensor(im, t.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
        EXPECT_FLOAT_EQ(t.data[0], r.expected) << "depth " << r.depth << " sample " << r.sample;
    }
}

TEST(DMOnnxModelTensor, OutputsClampAndTruncate)
{
    // Every ordered comparison with NaN is false, so a clamp can let it through depending on how
    // it is written. The rows below pin it to 0 at both depths.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { float value; int depth; int expected; };
    // Values are limited to 0..1, multiplied by the depth's maximum and cut: 0.5 x 65535 = 32767.5
    // gives 32767, and 1.2 gives the full 65535.
    const Row rows[] = {
        {0.5f, IntImage::Depth8, 127},       // 127.5 truncated, not rounded
        {0.5f, IntImage::Depth16, 32767},
        {1.2f, IntImage::Depth8, 255},
        {1.2f, IntImage::Depth16, 65535},
        {-0.1f, IntImage::Depth8, 0},
        {-0.1f, IntImage::Depth16, 0},
        {nan, IntImage::Depth8, 0},
        {nan, IntImage::Depth16, 0},
        {0.50196081f, IntImage::Depth8, 128}, // 128 / 255 comes back as 128
        {1.0f, IntImage::Depth8, 255},
        {std::numeric_limits<float>::infinity(), IntImage::Depth16, 65535},
    };
    for (const Row& r : rows) {
        // 77 is not expected by any row, so a sample that was never written shows up.
        IntImage im = oneSampleImage(r.depth, 77);
        Tensor t({1, 1, 1, 1}, r.value);
        DMOnnxModel::tensorToImage(t.get(), im, BATCH_COMPONENTS_WIDTH_HEIGHT);
        EXPECT_EQ(sampleAt(im, 0), r.expected) << "value " << r.value << " depth " << r.depth;
    }
}

TEST(DMOnnxModelTensor, EveryEightBitSampleSurvivesTheRoundTrip)
{
    // One pixel for each 8-bit value. Because the way back truncates, a product that landed just
    // under n would come back as n - 1, and this tries every n.
    IntImage im(256, 1, IntImage::Grey, IntImage::Depth8);
    for (int x = 0; x < 256; ++x)
        im.data8()[x] = uint8_t(x);
    Tensor t({1, 1, 256, 1});
    DMOnnxModel::imageToTensor(im, t.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
    IntImage back(256, 1, IntImage::Grey, IntImage::Depth8);
    DMOnnxModel::tensorToImage(t.get(), back, BATCH_COMPONENTS_WIDTH_HEIGHT);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(back.data8()[x], x);
}

TEST(DMOnnxModelTensor, PlanarTileHoldsTheRedPlaneFirstAndInterleavedFollowsTheImage)
{
    // Both sides exceed 256, so the gradients written below wrap: column 256 holds 0 again in red.
    const int W = 264, H = 264;
    IntImage im(W, H, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = im.data8() + im.pixelIndex(x, y) * 3;
            // Red follows x, green follows y and blue mixes the two, so swapped planes or swapped
            // axes give different samples.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
        }
    // Multiplies by 1.0 / 255.0 in double and only then rounds to float. The comparisons below are
    // exact, so a change in the order or precision of this arithmetic can fail them in the last
    // bit.
    auto value = [&](int x, int y, int c) { return float(im.data8()[im.pixelIndex(x, y) * 3 + size_t(c)] * (1.0 / 255.0)); };

    Tensor planar({1, 3, W, H});
    DMOnnxModel::imageToTensor(im, planar.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
    Tensor interleaved({1, W, H, 3});
    DMOnnxModel::imageToTensor(im, interleaved.get(), BATCH_WIDTH_HEIGHT_COMPONENTS);
    const size_t plane = size_t(W) * H;
    ASSERT_EQ(plane, 69696u);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                // Whole planes follow one another. Pixel (5, 2) is element 2 x 264 + 5 = 533 of
                // its plane, so its red is at 533 and its green at 69696 + 533 = 70229.
                ASSERT_EQ(planar.data[size_t(c) * plane + size_t(y) * W + x], value(x, y, c)) << x << "," << y;
                // The components of a pixel lie side by side: the same pixel (5, 2) has its red at
                // 533 x 3 = 1599 and its green at 1600.
                ASSERT_EQ(interleaved.data[(size_t(y) * W + x) * 3 + c], value(x, y, c)) << x << "," << y;
            }

    // And back: each layout writes the same image.
    for (ImageShape shape : {BATCH_COMPONENTS_WIDTH_HEIGHT, BATCH_WIDTH_HEIGHT_COMPONENTS}) {
        IntImage back(W, H, IntImage::RGB, IntImage::Depth8);
        DMOnnxModel::tensorToImage(shape == BATCH_COMPONENTS_WIDTH_HEIGHT ? planar.get() : interleaved.get(),
                                   back, shape);
        // Compares the whole buffer, so the samples must survive the trip through floats exactly
        // in both layouts.
        EXPECT_EQ(0, std::memcmp(back.data, im.data, im.byteCount())) << "layout " << shape;
    }
}

TEST(DMOnnxModelTensor, ShapeListsWidthBeforeHeightWhileElementsRunRowByRow)
{
    // A 5 x 2 image: the planar shape is {1, C, 5, 2} and element (x, y) of a plane sits at
    // y x 5 + x; the transposed shape is refused.
    IntImage im(5, 2, IntImage::Grey, IntImage::Depth8);
    // Steps of 25 keep all ten samples distinct and within 8 bits, the last being 225.
    for (int i = 0; i < 10; ++i)
        im.data8()[i] = uint8_t(i * 25);
    Tensor t({1, 1, 5, 2});
    DMOnnxModel::imageToTensor(im, t.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
    // Element 8 is pixel (3, 1), which holds 200. Had the elements run column by column, that
    // pixel would sit at 3 x 2 + 1 = 7 and hold another value.
    EXPECT_FLOAT_EQ(t.data[1 * 5 + 3], float((1 * 5 + 3) * 25 / 255.0));
    // It has the same ten elements, so only the order of width and height can cause the refusal.
    Tensor transposed({1, 1, 2, 5});
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::imageToTensor(im, transposed.get(), BATCH_COMPONENTS_WIDTH_HEIGHT); }),
              kPlanarCheck);
}

TEST(DMOnnxModelTensor, SizingFollowsTheComponentCountAndKeepsTheDepth)
{
    struct Row { int64_t components; int format; int componentCount; };
    // 1, 3 and 4 components map to grey, RGB and RGBA; the other counts tried here fall back to
    // RGB with three components.
    const Row rows[] = {
        {1, IntImage::Grey, 1},
        {3, IntImage::RGB, 3},
        {4, IntImage::RGBA, 4},
        {2, IntImage::RGB, 3},
        {5, IntImage::RGB, 3},
    };
    for (const Row& r : rows) {
        for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
            Tensor planar({1, r.components, 7, 3});
            // Starts with a size that differs from the tensor's and, in most rows, another format,
            // so sizing has to change the image while leaving its depth alone.
            IntImage im(2, 2, IntImage::RGBA, depth);
            DMOnnxModel::sizeImageForTensor(im, planar.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
            EXPECT_EQ(im.width, 7);
            EXPECT_EQ(im.height, 3);
            EXPECT_EQ(im.format, r.format) << r.components;
            EXPECT_EQ(im.componentCount, r.componentCount);
            EXPECT_EQ(im.depth, depth);

            Tensor interleaved({1, 7, 3, r.components});
            IntImage im2(2, 2, IntImage::RGBA, depth);
            DMOnnxModel::sizeImageForTensor(im2, interleaved.get(), BATCH_WIDTH_HEIGHT_COMPONENTS);
            EXPECT_EQ(im2.width, 7);
            EXPECT_EQ(im2.height, 3);
            EXPECT_EQ(im2.format, r.format);

            // Two or five components size an RGB image that the write then refuses.
            const bool readable = r.components == r.componentCount;
            // With 2 or 5 in the tensor the image was given 3 components, so the comparison of
            // component counts fails. For 1, 3 and 4 the two agree and the write goes through.
            EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::tensorToImage(planar.get(), im, BATCH_COMPONENTS_WIDTH_HEIGHT); }),
                      readable ? "(no error)" : kPlanarCheck);
            EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::tensorToImage(interleaved.get(), im2, BATCH_WIDTH_HEIGHT_COMPONENTS); }),
                      readable ? "(no error)" : kInterleavedCheck);
        }
    }
}

TEST(DMOnnxModelTensor, SizingASameShapeImageKeepsItsSamples)
{
    IntImage im(7, 3, IntImage::RGB, IntImage::Depth8);
    void* before = im.data;
    Tensor t({1, 3, 7, 3});
    DMOnnxModel::sizeImageForTensor(im, t.get(), BATCH_COMPONENTS_WIDTH_HEIGHT);
    // The same address means the buffer was not replaced, although the call itself leaves the
    // samples unchecked.
    EXPECT_EQ(im.data, before);
}

TEST(DMOnnxModelTensor, ShapeChecksRefuseMismatchesWithTheirTexts)
{
    IntImage rgb(4, 3, IntImage::RGB, IntImage::Depth16);
    struct Row { std::vector<int64_t> shape; ImageShape layout; const char* text; };
    // {1, 3, 4, 3} fits this 4 x 3 RGB image in the planar layout, but read as interleaved it
    // claims a width of 3. The row with a batch of 0 matches in all other places, so only the
    // check on the batch can stop it.
    const Row rows[] = {
        {{1, 4, 4, 3}, BATCH_COMPONENTS_WIDTH_HEIGHT, kPlanarCheck},     // components
        {{1, 3, 3, 4}, BATCH_COMPONENTS_WIDTH_HEIGHT, kPlanarCheck},     // width and height
        {{3, 4, 3}, BATCH_COMPONENTS_WIDTH_HEIGHT, kPlanarCheck},        // rank 3
        {{1, 3, 4, 3, 1}, BATCH_COMPONENTS_WIDTH_HEIGHT, kPlanarCheck},  // rank 5
        {{1, 3, 4, 3}, BATCH_WIDTH_HEIGHT_COMPONENTS, kInterleavedCheck},
        {{1, 4, 3, 4}, BATCH_WIDTH_HEIGHT_COMPONENTS, kInterleavedCheck},
        {{0, 3, 4, 3}, BATCH_COMPONENTS_WIDTH_HEIGHT, "tensorShape[0] >= 1"}, // holds nothing
    };
    for (const Row& r : rows) {
        Tensor t(r.shape);
        EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::imageToTensor(rgb, t.get(), r.layout); }), r.text);
        IntImage out(rgb);
        // The write has to refuse with the same text as the read, so a mismatch is caught in both
        // directions.
        EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::tensorToImage(t.get(), out, r.layout); }), r.text);
    }
}

TEST(DMOnnxModelTensor, LayoutOtherThanZeroOrOneFailsTheAssertion)
{
    IntImage im(1, 1, IntImage::Grey, IntImage::Depth8);
    // A single grey pixel has the same shape in both layouts, so nothing but the layout value
    // itself can be refused.
    Tensor t({1, 1, 1, 1});
    const auto bad = static_cast<ImageShape>(2);
    // Reading, sizing and writing are tried separately because each can be called on its own and
    // must check the layout itself.
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::imageToTensor(im, t.get(), bad); }), kLayoutCheck);
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::sizeImageForTensor(im, t.get(), bad); }), kLayoutCheck);
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::tensorToImage(t.get(), im, bad); }), kLayoutCheck);
}

TEST(DMOnnxModelTensor, TensorsOfAnotherElementTypeAreRefused)
{
    // Read as floats, four bytes would be taken for every one the tensor holds.
    std::vector<uint8_t> bytes(12, 200);
    // 1 x 3 x 2 x 2 is 12 elements, one byte each, where floats would need 48 bytes. The shape
    // fits the 2 x 2 RGB image, which leaves the element type as the only reason to refuse.
    const int64_t shape[4] = {1, 3, 2, 2};
    const Ort::MemoryInfo info = Ort::MemoryInfo::CreateCpu(OrtDeviceAllocator, OrtMemTypeDefault);
    Ort::Value t = Ort::Value::CreateTensor<uint8_t>(info, bytes.data(), bytes.size(), shape, 4);
    IntImage im(2, 2, IntImage::RGB, IntImage::Depth8);
    const char* text = "tensorType == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT";
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::sizeImageForTensor(im, t, BATCH_COMPONENTS_WIDTH_HEIGHT); }), text);
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::tensorToImage(t, im, BATCH_COMPONENTS_WIDTH_HEIGHT); }), text);
    EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::imageToTensor(im, t, BATCH_COMPONENTS_WIDTH_HEIGHT); }), text);
}

TEST(DMOnnxModelTensor, ImageSizeFromShapeRefusesEmptyAndOversizedShapes)
{
    // Rank and all four dimensions share one condition, so a zero, a negative and a missing
    // dimension give the same text.
    const char* dims = "tensorShape.size() == 4 && tensorShape[0] >= 1 && tensorShape[1] >= 1 && "
                       "tensorShape[2] >= 1 && tensorShape[3] >= 1";
    // 4 x 16384 x 16384 is 2^30 samples and still passes, so the limit includes that value itself.
    const char* limit = "imWidth * imHeight * imComponents <= kMaxImageSamples";
    // 2^40 x 2^40 is 2^80. Kept to 64 bits that product wraps to 0, which would slip under the
    // limit, so these rows fail if the size is judged by a plain multiplication.
    const int64_t big = int64_t(1) << 40;
    struct Row { std::vector<int64_t> shape; const char* text; };
    const Row rows[] = {
        {{1, 3, 0, 5}, dims},
        {{1, 0, 5, 5}, dims},
        {{0, 3, 5, 5}, dims},
        {{1, 3, -1, 5}, dims},
        {{1, 3, 5}, dims},
        {{1, 3, 32768, 32768}, limit},  // 3 x 2^30 samples
        {{1, 4, big, big}, limit},      // the product would overflow 64 bits
        {{1, big, big, 1}, limit},
        {{1, 4, 16384, 16384}, "(no error)"}, // exactly at the limit
    };
    for (const Row& r : rows) {
        int w = -1, h = -1, c = -1;
        // Works from the shape alone, so the huge rows can be tried without allocating a tensor
        // for them.
        EXPECT_EQ(onnxErrorOf([&] { DMOnnxModel::imageSizeForShape(r.shape, BATCH_COMPONENTS_WIDTH_HEIGHT, w, h, c); }),
                  r.text)
            << ::testing::PrintToString(r.shape);
    }
    int w = 0, h = 0, c = 0;
    // Three different numbers show which place each output is taken from: width from 1, height
    // from 2 and components from 3.
    DMOnnxModel::imageSizeForShape({1, 640, 480, 4}, BATCH_WIDTH_HEIGHT_COMPONENTS, w, h, c);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(c, 4);
}
