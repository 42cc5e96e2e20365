// One inference through a real session over the generated models: what comes out, the
// hooks, and every kind of bad model file or model reaching the caller as an error.
#include <gtest/gtest.h>

#include <onnxruntime_c_api.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"
#include "tests/support/OnnxTestSupport.h"
#include "tests/support/TempFolder.h"

using testsupport::kPlanarShapeCheck;
using testsupport::onnxErrorOf;
using testsupport::sample8;
using testsupport::testModel;

// The defaults are pinned because the other tests set only the members they need and rely on the
// rest being off. A std::function tests false while it is empty, and -1 stands for no limit on
// that side.
TEST(DMOnnxModel, StartsWithNoHooksNoCountersAndNoLimits)
{
    DMOnnxModel model(testModel("identity.onnx"));
    EXPECT_FALSE(model.inputHook);
    EXPECT_FALSE(model.outputHook);
    EXPECT_EQ(model.progress, nullptr);
    EXPECT_EQ(model.cancel, nullptr);
    EXPECT_EQ(model.maximumOutputWidth, -1);
    EXPECT_EQ(model.maximumOutputHeight, -1);
}

TEST(DMOnnxModel, ModelsProduceTheirOutputs)
{
    const IntImage in = testsupport::patternedRgb8(6, 6);
    // Expected sample (x, y, c) of the output from the input, and the output's layout.
    using Expect = std::function<int(int x, int y, int c)>;
    auto same = [&](int x, int y, int c) { return sample8(in, x, y, c); };
    // For red and green the exact result is the whole number 3 * sample - 459, for example 141 for
    // a sample of 200. Truncation turns a rounding error just below it into one level less, so the
    // mix of float and double here has to follow the real arithmetic step by step for the exact
    // comparison to hold.
    auto stretched = [&](int x, int y, int c) {
        // Blue comes out of this model as not a number, which the formula below cannot express;
        // the run is expected to store it as 0.
        if (c == 2)
            return 0; // 0 / 0
        float v = (float(sample8(in, x, y, c) * (1.0 / 255.0)) - 0.6f) * 3.0f;
        // Samples up to 153 land at or below 0 and 255 lands at 1.2, so both ends of the clamp are
        // exercised.
        v = std::clamp(v, 0.0f, 1.0f);
        return int(double(v) * 255.0);
    };
    // The input is square, so width is also the expected height.
    struct Row { const char* file; int width; int format; Expect expect; };
    const Row rows[] = {
        {"identity.onnx", 6, IntImage::RGB, same},
        {"up2_d2s.onnx", 12, IntImage::RGB, [&](int x, int y, int c) { return sample8(in, x / 2, y / 2, c); }},
        {"up4.onnx", 24, IntImage::RGB, [&](int x, int y, int c) { return sample8(in, x / 4, y / 4, c); }},
        {"rgba.onnx", 6, IntImage::RGBA, [&](int x, int y, int c) { return c == 3 ? 255 : sample8(in, x, y, c); }},
        {"outrange.onnx", 6, IntImage::RGB, stretched},
    };
    for (const Row& r : rows) {
        DMOnnxModel model(testModel(r.file));
        // Starts with a size and format that no row expects, so the run has to replace both; only
        // the depth of 8 bits is to be kept.
        IntImage out(1, 1, IntImage::Grey, IntImage::Depth8);
        model.run(in, out, BATCH_COMPONENTS_WIDTH_HEIGHT);
        // Size and format are asserted before the pixel loop, since the expected values are read
        // from the input at coordinates derived from the output, and a larger output would index
        // past its edge.
        ASSERT_EQ(out.width, r.width) << r.file;
        ASSERT_EQ(out.height, r.width) << r.file;
        ASSERT_EQ(out.format, r.format) << r.file;
        EXPECT_EQ(out.depth, IntImage::Depth8);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int c = 0; c < out.componentCount; ++c)
                    ASSERT_EQ(sample8(out, x, y, c), r.expect(x, y, c)) << r.file << " at " << x << "," << y << "," << c;
    }
}

TEST(DMOnnxModel, OneComponentOutputMakesAGreyImage)
{
    IntImage in(4, 4, IntImage::RGB, IntImage::Depth8);
    // A flat colour makes the expected value the same at every output pixel, however the model
    // enlarges.
    for (int i = 0; i < 16; ++i) {
        in.data8()[i * 3] = uint8_t(30);
        in.data8()[i * 3 + 1] = uint8_t(90);
        in.data8()[i * 3 + 2] = uint8_t(150);
    }
    DMOnnxModel model(testModel("grey2x.onnx"));
    IntImage out;
    model.run(in, out, BATCH_COMPONENTS_WIDTH_HEIGHT);
    ASSERT_EQ(out.format, IntImage::Grey);
    ASSERT_EQ(out.width, 8);
    EXPECT_EQ(out.depth, IntImage::Depth16); // the output's own depth stays
    // 257 carries an 8-bit level to 16 bits (255 * 257 = 65535), so 90 becomes 23130. The
    // tolerance of one level leaves room for float rounding in the mean.
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(out.data16()[i], 90 * 257, 1); // the mean of 30, 90 and 150
}

TEST(DMOnnxModel, InterleavedLayoutRunsWhereTheModelAcceptsItsShape)
{
    // {1, W, H, C} for a 3 x 5 image is {1, 3, 5, 3}, which the NCHW identity takes as
    // three channels; the elements come back in the same order.
    const IntImage in = testsupport::patternedRgb8(3, 5);
    DMOnnxModel model(testModel("identity.onnx"));
    IntImage out = testsupport::emptyRgb8();
    model.run(in, out, BATCH_WIDTH_HEIGHT_COMPONENTS);
    // The sides differ, so swapped dimensions would show here, and memcmp below needs an output as
    // large as the input.
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 5);
    EXPECT_EQ(0, std::memcmp(out.data, in.data, in.byteCount()));
}

TEST(DMOnnxModel, HooksSeeTheTensorsAroundTheInference)
{
    const IntImage in = testsupport::patternedRgb8(5, 5);
    DMOnnxModel model(testModel("up2_d2s.onnx"));
    std::vector<float> seenInput;
    int inputDims[3] = {}, outputDims[3] = {};
    // Both hooks capture locals by reference and have to be called before run returns, as the
    // expectations read those locals straight afterwards.
    model.inputHook = [&](float* data, int w, int h, int c) {
        inputDims[0] = w; inputDims[1] = h; inputDims[2] = c;
        // Copied before the fill, otherwise only the ones would be recorded.
        seenInput.assign(data, data + size_t(w) * h * c);
        // What the hook writes is what the model is given.
        std::fill(data, data + size_t(w) * h * c, 1.0f);
    };
    // Ones enter the model, so -1 can remain only if the output hook was never called.
    float outputFirst = -1.0f;
    model.outputHook = [&](float* data, int w, int h, int c) {
        outputDims[0] = w; outputDims[1] = h; outputDims[2] = c;
        outputFirst = data[0];
        data[0] = 0.0f;
    };
    IntImage out = testsupport::emptyRgb8();
    model.run(in, out, BATCH_COMPONENTS_WIDTH_HEIGHT);

    EXPECT_EQ(inputDims[0], 5);
    EXPECT_EQ(inputDims[1], 5);
    EXPECT_EQ(inputDims[2], 3);
    ASSERT_EQ(seenInput.size(), 75u);
    // The tensor is planar: 25 skips the red plane of 5 x 5, 2 * 5 skips two rows and 4 is the
    // column, which gives index 39.
    EXPECT_FLOAT_EQ(seenInput[25 + 2 * 5 + 4], float(sample8(in, 4, 2, 1) / 255.0)); // green of (4, 2)
    EXPECT_EQ(outputDims[0], 10);
    EXPECT_EQ(outputDims[1], 10);
    EXPECT_EQ(outputDims[2], 3);
    EXPECT_EQ(outputFirst, 1.0f);
    EXPECT_EQ(sample8(out, 0, 0, 0), 0);   // written by the output hook
    // The hook cleared a single float, the red of pixel (0, 0), so its neighbour still has the
    // model's 1.0, stored as 255.
    EXPECT_EQ(sample8(out, 1, 0, 0), 255); // from the input hook's ones
}

TEST(DMOnnxModel, UnreadableModelFilesRaiseTheRuntimesMessage)
{
    testsupport::TempFolder folder;
    const std::string missing = folder / "no-such-model.onnx";
    try {
        // The file is opened by the constructor, so the error has to come from here and not from a
        // later run.
        DMOnnxModel model(missing);
        FAIL() << "a missing model opened";
    } catch (const DMOnnxError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        EXPECT_NE(e.code, 0);
    }

    const std::string model = testsupport::readFile(testModel("up4.onnx"));
    // Makes sure the model was really read; from an empty string the cut file would only repeat
    // the empty one.
    ASSERT_GT(model.size(), 100u);
    const std::pair<const char*, std::string> files[] = {
        {"empty.onnx", ""},
        {"text.onnx", "this is not a model\n"},
        {"cut.onnx", model.substr(0, model.size() / 2)},
        {"bytes.onnx", std::string("\x08\x07\x12\xff\xff\xff\xff\x0f\x3a\x80\x80\x80\x80\x08", 14)},
    };
    for (const auto& [name, bytes] : files) {
        testsupport::writeFile(folder / name, bytes);
        EXPECT_THROW(DMOnnxModel m(folder / name), DMOnnxError) << name;
    }
}

TEST(DMOnnxModel, OnlyRegularFilesAreReadAsModels)
{
    testsupport::TempFolder folder;
    const std::string fifo = folder / "model.onnx";
    // Asserted because a fifo that was not created would also raise an error naming the path, and
    // the test would pass for the wrong reason.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::symlink(testModel("up4.onnx").c_str(), (folder / "linked.onnx").c_str());
    // Opening a fifo for reading waits for a writer, /dev/zero never reaches an end, and a folder
    // has no bytes to read as a model.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder.path()}) {
        // Opened on a thread, so that a read that blocks shows as a failure here; a writer
        // that comes and goes then ends the read.
        auto opening = std::async(std::launch::async, [&path] {
            // The error is returned as text so the main thread can inspect it; an exception of
            // another type would be rethrown by get().
            try {
                DMOnnxModel model(path);
            } catch (const DMOnnxError& e) {
                return std::string(e.what());
            }
            return std::string("opened");
        });
        if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "reading " << path << " blocked";
            // O_NONBLOCK keeps this open from waiting in its turn: on a fifo without a reader it
            // fails at once and fd is negative.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        const std::string said = opening.get();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said, "opened");
    }
    // A link to a regular file has to be accepted, so the file type that counts is that of the
    // target.
    EXPECT_NO_THROW(DMOnnxModel model(folder / "linked.onnx"));
}

TEST(DMOnnxModel, ModelsThatBreakTheContractRaiseErrors)
{
    const IntImage in = testsupport::patternedRgb8(8, 8);
    // The expected message is the text of the failed condition itself, so rewording that check
    // means changing this string too.
    const std::string dims = "tensorShape.size() == 4 && tensorShape[0] >= 1 && tensorShape[1] >= 1 && "
                             "tensorShape[2] >= 1 && tensorShape[3] >= 1";
    // An empty text accepts any message that is not empty, for errors whose wording belongs to the
    // runtime.
    struct Row { const char* file; std::string text; };
    const Row rows[] = {
        {"two_ch.onnx", kPlanarShapeCheck},
        {"five_ch.onnx", kPlanarShapeCheck},
        {"byte_output.onnx", "tensorType == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT"},
        {"rank3_output.onnx", dims},
        {"empty_batch.onnx", dims},
        {"int_input.onnx", ""},    // refused by the runtime: its own message
        {"fixed100.onnx", ""},     // fed 8 x 8
    };
    for (const Row& r : rows) {
        // Built outside the try block: these models have to load, and their faults may surface
        // only in run.
        DMOnnxModel model(testModel(r.file));
        IntImage out;
        try {
            model.run(in, out, BATCH_COMPONENTS_WIDTH_HEIGHT);
            ADD_FAILURE() << r.file << " ran";
        } catch (const DMOnnxError& e) {
            if (!r.text.empty())
                EXPECT_EQ(e.what(), r.text) << r.file;
            else
                EXPECT_GT(std::strlen(e.what()), 0u) << r.file;
        }
    }
    DMOnnxModel model(testModel("identity.onnx"));
    IntImage out;
    // The model and image are valid, so the layout value, which is neither of the two accepted
    // ones, is the only cause of the error.
    EXPECT_EQ(onnxErrorOf([&] { model.run(in, out, static_cast<ImageShape>(-1)); }),
              "imageShape == BATCH_COMPONENTS_WIDTH_HEIGHT || imageShape == BATCH_WIDTH_HEIGHT_COMPONENTS");
}

TEST(DMOnnxModel, FixedShapeModelRunsOnlyAtItsSize)
{
    DMOnnxModel model(testModel("fixed100.onnx"));
    IntImage out;
    const IntImage right = testsupport::patternedRgb8(100, 100);
    model.run(right, out, BATCH_COMPONENTS_WIDTH_HEIGHT);
    EXPECT_EQ(out.width, 100);
    const IntImage wrong = testsupport::patternedRgb8(264, 264);
    // Loading succeeded above, so the size mismatch is reported by the run and not by the
    // constructor.
    EXPECT_THROW(model.run(wrong, out, BATCH_COMPONENTS_WIDTH_HEIGHT), DMOnnxError);
    // The session survives a refused run.
    model.run(right, out, BATCH_COMPONENTS_WIDTH_HEIGHT);
    EXPECT_EQ(out.width, 100);
}
