#include "dunmarrow_std_core/graphics/OutputRender.h"

#include "FakeMods.h"
#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "media/MediaInfo.h"
#include "mods/utility/ImageModSize2.h"
#include "platform/ImagingFactory.h"
#include "tests/support/LcmsTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using testsupport::directTransform8;

namespace {

// A size mod that always asks for 20 x 10.
class FakeSize : public ImageModSize2 {
public:
    FakeSize() : ImageModSize2(GrowString("Fake Size"), GrowString("")) {}
    ImageMod* createInstance() const override { return new FakeSize(); }
    float outputWidth(float, float) override { return 20.0f; }
    float outputHeight(float, float) override { return 10.0f; }
    bool fixesAspect() const override { return false; }
    bool locksAspect() const override { return false; }
};

class OutputRenderTest : public ::testing::Test {
protected:
    void SetUp() override { overrideDisplayProfileForTesting(builtInSrgbProfile()); }
    void TearDown() override { overrideDisplayProfileForTesting(std::nullopt); }

    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
    std::vector<std::unique_ptr<ImageMod>> owned;
    GrowArray<ImageMod*> list() const
    {
        GrowArray<ImageMod*> l;
        for (const auto& m : owned)
            l.push(m.get());
        return l;
    }
};

uint32_t expected16(float v)
{
    const float c = v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
    return uint32_t(c * 257.0f);
}

int sampleAt(const IntImage& image, size_t i)
{
    return image.depth == IntImage::Depth8 ? image.data8()[i] : image.data16()[i];
}

} // namespace

// A stack with an effect, a size mod and the sRGB profile mod: 8-bit and 16-bit outputs
// at the size the geometry gives, with the effect's samples, tagged sRGB.
TEST_F(OutputRenderTest, EightAndSixteenBitsAtOutputSizeTaggedSrgb)
{
    owned.emplace_back(new FakeMod("effect", 30.0f, log));
    owned.emplace_back(new FakeSize());
    owned.emplace_back(createDefaultColorProfileMod());
    const FloatImage source = makeTestImage(40, 30, 3);

    int w = 0, h = 0;
    computeOutputSize(&w, &h, nullptr, nullptr, 40, 30, list(), 0, 0);
    ASSERT_EQ(w, 20);
    ASSERT_EQ(h, 10);
    FloatImage reference(0, 0, 3);
    source.applyGeometryMods(reference, list(), w, h, true, nullptr);
    FakeMod("effect", 30.0f).renderFloat(reference, nullptr);

    for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
        SCOPED_TRACE(depth);
        IntImage out(1, 1, IntImage::RGBA, depth);
        MediaInfo info;
        log->records.clear();
        renderForOutput(source, out, 0, 0, list(), true, &info);
        ASSERT_EQ(out.width, 20);
        ASSERT_EQ(out.height, 10);
        EXPECT_EQ(out.format, IntImage::RGB);
        EXPECT_EQ(out.depth, depth);
        EXPECT_EQ(info.bitsPerSample, depth == IntImage::Depth16 ? 16 : 8);
        EXPECT_EQ(info.iccProfile, builtInSrgbProfile());
        EXPECT_EQ(info.profileKind, DMColorManager::ProfileSrgb);
        ASSERT_EQ(log->renders(), std::vector<std::string>{"effect"});
        EXPECT_EQ(log->records[0].width, 20);
        EXPECT_NE(log->records[0].geometry, nullptr);
        for (size_t i = 0; i < reference.sampleCount(); ++i) {
            const uint32_t v = expected16(reference.data[i]);
            EXPECT_EQ(sampleAt(out, i), int(depth == IntImage::Depth16 ? v : v >> 8)) << i;
        }
    }
}

TEST_F(OutputRenderTest, SamplesClampAndAlphaIsKept)
{
    owned.emplace_back(createDefaultColorProfileMod());
    FloatImage source(2, 1, 4);
    const float samples[] = {300, -5, 128, 64, 255, 0.5f, 127.99f, 255};
    std::copy(samples, samples + 8, source.data);
    for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
        IntImage out(0, 0, IntImage::RGB, depth);
        renderForOutput(source, out, 0, 0, list(), false, nullptr);
        ASSERT_EQ(out.format, IntImage::RGBA);
        ASSERT_EQ(out.width, 2);
        // 127.99 x 257 = 32893.4: 32893 >> 8 is 128.
        const int eight[] = {255, 0, 128, 64, 255, 0, 128, 255};
        const int sixteen[] = {65535, 0, 32896, 16448, 65535, 128, 32893, 65535};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sampleAt(out, i), depth == IntImage::Depth8 ? eight[i] : sixteen[i]) << i;
    }
}

TEST_F(OutputRenderTest, RequestedSizeIsUsedAsGiven)
{
    owned.emplace_back(new FakeSize());
    const FloatImage source = makeTestImage(40, 30, 3);
    IntImage out(0, 0, IntImage::RGB, IntImage::Depth8);
    renderForOutput(source, out, 16, 16, list(), false, nullptr);
    EXPECT_EQ(out.width, 16);
    EXPECT_EQ(out.height, 16);
}

// Adobe RGB working space: the output goes Adobe RGB -> display -> sRGB and is tagged sRGB.
TEST_F(OutputRenderTest, AdobeRgbConvertsToSrgb)
{
    owned.emplace_back(new ImageModColorProfile(DMColorManager::ProfileAdobeRgb, nullptr));
    FloatImage source(3, 1, 3);
    const float samples[] = {255, 0, 0, 0, 255, 0, 40, 120, 200};
    std::copy(samples, samples + 9, source.data);
    IntImage out(0, 0, IntImage::RGB, IntImage::Depth8);
    MediaInfo info;
    renderForOutput(source, out, 0, 0, list(), true, &info);
    const std::vector<uint8_t> expected = directTransform8(builtInAdobeRgbProfile(), builtInSrgbProfile(),
                                                           {255, 0, 0, 0, 255, 0, 40, 120, 200});
    ASSERT_EQ(out.width, 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out.data8()[i], expected[i], 1) << i;
    EXPECT_EQ(info.iccProfile, builtInSrgbProfile());
    EXPECT_EQ(info.profileKind, DMColorManager::ProfileSrgb);

    // Without the conversion the pixels stay and the record names the mod's profile.
    IntImage plain(0, 0, IntImage::RGB, IntImage::Depth8);
    MediaInfo plainInfo;
    renderForOutput(source, plain, 0, 0, list(), false, &plainInfo);
    EXPECT_EQ(plain.data8()[0], 255);
    EXPECT_EQ(plain.data8()[1], 0);
    EXPECT_EQ(plainInfo.iccProfile, builtInAdobeRgbProfile());
    EXPECT_EQ(plainInfo.profileKind, DMColorManager::ProfileAdobeRgb);
}

// With no enabled profile mod the pixels are taken as display space and still tagged sRGB.
TEST_F(OutputRenderTest, WithoutProfileModTheDisplayIsTheSource)
{
    overrideDisplayProfileForTesting(builtInAdobeRgbProfile());
    auto* profile = new ImageModColorProfile(DMColorManager::ProfileSrgb, nullptr);
    profile->enabled = false;
    owned.emplace_back(profile);
    FloatImage source(1, 1, 3);
    source.data[0] = 255;
    source.data[1] = 0;
    source.data[2] = 0;
    IntImage out(0, 0, IntImage::RGB, IntImage::Depth8);
    MediaInfo info;
    renderForOutput(source, out, 0, 0, list(), true, &info);
    const std::vector<uint8_t> expected =
        directTransform8(builtInAdobeRgbProfile(), builtInSrgbProfile(), {255, 0, 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.data8()[i], expected[i]) << i;
    EXPECT_EQ(info.profileKind, DMColorManager::ProfileSrgb);
    EXPECT_EQ(info.iccProfile, builtInSrgbProfile());
}

TEST_F(OutputRenderTest, OtherDepthsReceiveNoSamples)
{
    const FloatImage source = makeTestImage(4, 4, 3);
    IntImage out(0, 0, IntImage::RGB, 7);
    MediaInfo info;
    renderForOutput(source, out, 0, 0, list(), true, &info);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(info.bitsPerSample, 8);
}

// A size no image can have (from a caller or a filter file's size mod) leaves an empty
// output instead of throwing out of the render.
TEST_F(OutputRenderTest, ImpossibleSizeLeavesAnEmptyOutput)
{
    owned.emplace_back(createDefaultColorProfileMod());
    const FloatImage source = makeTestImage(4, 4, 3);
    for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
        IntImage out(3, 3, IntImage::RGB, depth);
        MediaInfo info;
        EXPECT_NO_THROW(renderForOutput(source, out, 300000, 300000, list(), true, &info));
        EXPECT_EQ(out.width, 0);
        EXPECT_EQ(out.height, 0);
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(out.depth, depth);
    }
}

namespace {

// A size mod whose natural size is 4000 x 4000 (as an exact size mod may ask).
class LargeSize : public FakeSize {
public:
    ImageMod* createInstance() const override { return new LargeSize(); }
    float outputWidth(float, float) override { return 4000.0f; }
    float outputHeight(float, float) override { return 4000.0f; }
};

struct BudgetGuard {
    explicit BudgetGuard(uint64_t bytes) { platform::setPictureMemoryBudgetForTesting(bytes); }
    ~BudgetGuard() { platform::setPictureMemoryBudgetForTesting(0); }
};

} // namespace

// An output whose working image would pass the memory budget the readers keep to is not
// rendered at all (a size typed into the save options allocated until the kernel ended the
// program): the output stays empty and no effect runs. Within the budget it renders.
TEST_F(OutputRenderTest, ASizeBeyondTheMemoryBudgetIsNotRendered)
{
    const BudgetGuard budget(16000000); // a million pixels of four float samples
    owned.emplace_back(new FakeMod("effect", 3.0f, log));
    const FloatImage source = makeTestImage(64, 48, 3);
    const struct {
        int width, height;
        bool rendered;
    } rows[] = {{1000, 1000, true}, {1001, 1000, false}, {2000, 1500, false}, {40000, 30000, false},
                {1, 1000000, true}, {1, 1000001, false}};
    for (const auto& row : rows) {
        log->records.clear();
        IntImage out(3, 3, IntImage::RGB, IntImage::Depth16);
        MediaInfo info;
        renderForOutput(source, out, row.width, row.height, list(), false, &info);
        EXPECT_EQ(out.width, row.rendered ? row.width : 0) << row.width << " x " << row.height;
        EXPECT_EQ(out.height, row.rendered ? row.height : 0) << row.width << " x " << row.height;
        EXPECT_EQ(out.depth, IntImage::Depth16);
        EXPECT_EQ(log->renders().size(), row.rendered ? 1u : 0u) << row.width << " x " << row.height;
        EXPECT_EQ(outputSizeAllowed(row.width, row.height), row.rendered);
    }

    // The natural size the mods give is held to the same budget.
    owned.emplace_back(new LargeSize());
    log->records.clear();
    IntImage out(3, 3, IntImage::RGB, IntImage::Depth8);
    renderForOutput(source, out, 0, 0, list(), false, nullptr);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(log->renders().empty());
}

// Beyond the output geometry's largest picture nothing renders, whatever the machine's
// memory: 20000 x 20000 from a 64 x 48 photo took 5.8 GB.
TEST_F(OutputRenderTest, ASizeBeyondTheLargestPictureIsNotRendered)
{
    owned.emplace_back(new FakeMod("effect", 3.0f, log));
    const FloatImage source = makeTestImage(64, 48, 3);
    IntImage out(3, 3, IntImage::RGB, IntImage::Depth8);
    renderForOutput(source, out, 20000, 20000, list(), false, nullptr);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(log->renders().empty());
    EXPECT_FALSE(outputSizeAllowed(16385, 16384));
    EXPECT_FALSE(outputSizeAllowed(0, 10));
    EXPECT_FALSE(outputSizeAllowed(10, -1));
}

namespace {

TEST_F(OutputRenderTest, RenderStoppedForLackOfMemoryLeavesAnEmptyOutput)
{
    owned.emplace_back(createDefaultColorProfileMod());
    auto failing = std::make_unique<FakeMod>("fails", 3.0f, log);
    failing->throwKind = 1;
    owned.push_back(std::move(failing));
    const FloatImage source = makeTestImage(4, 4, 3);
    IntImage out(3, 3, IntImage::RGB, IntImage::Depth8);
    MediaInfo info;
    EXPECT_NO_THROW(renderForOutput(source, out, 0, 0, list(), true, &info));
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.height, 0);
    EXPECT_EQ(out.data, nullptr);
}

} // namespace

namespace {

// Notes the samples it is given to render on.
class SamplesSeen : public FakeMod {
public:
    explicit SamplesSeen(std::shared_ptr<const float*> seen) : FakeMod("seen", 5.0f), seen_(std::move(seen)) {}
    ImageMod* createInstance() const override { return new SamplesSeen(seen_); }
    void renderFloat(FloatImage& image, const ApplyContext* context) override
    {
        *seen_ = image.data;
        FakeMod::renderFloat(image, context);
    }

private:
    std::shared_ptr<const float*> seen_;
};

} // namespace

// A photo given up to the output render comes out as renderForOutput makes it from a copy,
// byte for byte: where the geometry leaves its pixels as they are the effects render on its
// own samples (no second working image), elsewhere on the geometry's copy; either way the
// photo is left empty.
TEST_F(OutputRenderTest, APhotoGivenUpRendersOnItsOwnSamplesWhereTheGeometryKeepsThem)
{
    const struct {
        const char* name;
        int channels;
        int width, height;
        bool withSize;
        bool inPlace;
    } rows[] = {
        {"natural size", 3, 0, 0, false, true},
        {"natural size with alpha", 4, 0, 0, false, true},
        {"its own size asked", 3, 40, 30, false, true},
        {"another size asked", 3, 20, 15, false, false},
        {"a size mod", 3, 0, 0, true, false},
    };
    auto seen = std::make_shared<const float*>(nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        owned.clear();
        owned.emplace_back(new SamplesSeen(seen));
        if (row.withSize)
            owned.emplace_back(new FakeSize());
        owned.emplace_back(createDefaultColorProfileMod());
        const FloatImage source = makeTestImage(40, 30, row.channels);
        for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
            SCOPED_TRACE(depth);
            IntImage copied(0, 0, IntImage::RGB, depth), taken(0, 0, IntImage::RGB, depth);
            MediaInfo copiedInfo, takenInfo;
            renderForOutput(source, copied, row.width, row.height, list(), false, &copiedInfo);
            ASSERT_GT(copied.width, 0);

            FloatImage photo(source);
            const float* own = photo.data;
            renderForOutputTaking(photo, taken, row.width, row.height, list(), false, &takenInfo);
            EXPECT_EQ(*seen == own, row.inPlace);
            EXPECT_EQ(photo.data, nullptr);
            EXPECT_EQ(photo.width, 0);
            ASSERT_EQ(taken.width, copied.width);
            ASSERT_EQ(taken.height, copied.height);
            ASSERT_EQ(taken.format, copied.format);
            ASSERT_EQ(taken.byteCount(), copied.byteCount());
            EXPECT_EQ(std::memcmp(taken.data, copied.data, copied.byteCount()), 0);
            EXPECT_EQ(takenInfo.bitsPerSample, copiedInfo.bitsPerSample);
            EXPECT_EQ(takenInfo.iccProfile, copiedInfo.iccProfile);
        }
    }

    // A size beyond what may be rendered renders nothing and still takes the photo.
    FloatImage photo = makeTestImage(40, 30, 3);
    IntImage out(3, 3, IntImage::RGB, IntImage::Depth8);
    renderForOutputTaking(photo, out, 20000, 20000, list(), false, nullptr);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(photo.data, nullptr);
}
