#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <climits>
#include <cstring>
#include <cmath>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "media/FlexImageMetadata.h"
#include "platform/Parallel.h"
#include "tests/support/ResidentChild.h"
#include "tests/support/SanitizerBuild.h"

namespace {

static_assert(!std::is_copy_assignable_v<FloatImage>, "two images must not share a buffer");
static_assert(!std::is_copy_assignable_v<ByteImage>, "two images must not share a buffer");
static_assert(std::is_copy_constructible_v<FloatImage>, "copies go through the copy constructor");

struct TagMetadata : FlexImageMetadata {
    explicit TagMetadata(int t) : tag(t) { ++live; }
    TagMetadata(const TagMetadata& o) : FlexImageMetadata(o), tag(o.tag) { ++live; }
    ~TagMetadata() override { --live; }
    FlexImageMetadata* clone() const override { return new TagMetadata(*this); }
    int tag;
    static int live;
};
int TagMetadata::live = 0;

// A distinct value for every sample of a small image.
template <typename T>
void fillPattern(ImageBuffer<T>& img)
{
    const size_t n = img.sampleCount();
    for (size_t i = 0; i < n; ++i)
        img.data[i] = T((i * 7 + 3) % 251);
}

template <typename T>
T patternAt(size_t i)
{
    return T((i * 7 + 3) % 251);
}

TEST(ImageBuffer, DefaultIsEmpty)
{
    const FloatImage f;
    EXPECT_EQ(f.data, nullptr);
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.height, 0);
    EXPECT_EQ(f.fPixelWidth, 3);
    EXPECT_EQ(f.colorChannels, 3);
    EXPECT_TRUE(f.ownsData);
    EXPECT_EQ(f.scale, 1.0f);
    EXPECT_EQ(f.metadata, nullptr);
    EXPECT_EQ(f.borderInsets.left + f.borderInsets.right + f.borderInsets.top + f.borderInsets.bottom, 0);
    EXPECT_EQ(f.sampleCount(), 0u);
    EXPECT_EQ(ByteImage().data, nullptr);
}

TEST(ImageBuffer, ZeroSizesGiveNoBuffer)
{
    const struct {
        int w, h, c;
    } cases[] = {{0, 5, 3}, {5, 0, 3}, {5, 5, 0}, {0, 0, 0}};
    for (const auto& k : cases) {
        FloatImage img(k.w, k.h, k.c);
        EXPECT_EQ(img.data, nullptr) << k.w << "x" << k.h << "x" << k.c;
        EXPECT_EQ(img.width, k.w);
        EXPECT_EQ(img.height, k.h);
        EXPECT_EQ(img.fPixelWidth, k.c);
        img.fill(1, 2, 3, 4);  // every loop does nothing
        img.clamp(0, 1);
        FloatImage copy(img);
        if (k.c == 0 && k.w > 0 && k.h > 0) {
            EXPECT_EQ(copy.fPixelWidth, 3) << "a copy without channels falls back to 3";
            EXPECT_NE(copy.data, nullptr);
        } else {
            EXPECT_EQ(copy.data, nullptr);
        }
        delete img.rotated90(true);
    }
}

TEST(ImageBuffer, NegativeSizesGiveAnEmptyImage)
{
    const struct {
        int w, h, c;
    } cases[] = {{-1, 5, 3}, {5, -1, 3}, {-1, -1, 3}, {4, 4, -2}, {INT_MIN, INT_MIN, 4}};
    for (const auto& k : cases) {
        FloatImage img(k.w, k.h, k.c);
        EXPECT_EQ(img.data, nullptr);
        EXPECT_EQ(img.width, 0);
        EXPECT_EQ(img.height, 0);
        EXPECT_EQ(img.sampleCount(), 0u);

        ByteImage resized(8, 8, 3);
        resized.resize(k.w, k.h, k.c);
        EXPECT_EQ(resized.data, nullptr);
        EXPECT_EQ(resized.width, 0);
        EXPECT_EQ(resized.height, 0);
    }
}

TEST(ImageBuffer, AbsurdSizesThrowOutOfMemoryAndKeepTheImage)
{
    EXPECT_THROW(FloatImage(INT_MAX, INT_MAX, 4), std::bad_alloc);
    EXPECT_THROW(ByteImage(200000, 200000, 4), std::bad_alloc);
    EXPECT_THROW(ByteImage(INT_MAX, 16, 2048), std::bad_alloc);

    FloatImage img(4, 3, 3);
    fillPattern(img);
    EXPECT_THROW(img.resize(INT_MAX, INT_MAX, 3), std::bad_alloc);
    ASSERT_NE(img.data, nullptr);
    EXPECT_EQ(img.width, 4);
    EXPECT_EQ(img.height, 3);
    EXPECT_EQ(img.data[35], patternAt<float>(35));
}

TEST(ImageBuffer, OffsetsAreComputedInSizeT)
{
    // A 4x upscale of a 48 MP photo: 32000 x 24000 x 4 samples passes 2^31 many times.
    FloatImage img;
    img.width = 32000;
    img.height = 24000;
    img.fPixelWidth = 4;
    EXPECT_EQ(img.sampleCount(), size_t(32000) * 24000 * 4);
    EXPECT_EQ(img.sampleIndex(31999, 23999), (size_t(23999) * 32000 + 31999) * 4);
    EXPECT_EQ(img.sampleIndex(0, 23999), size_t(23999) * 32000 * 4);
}

class ImageBufferChannels : public ::testing::TestWithParam<int> {};

TEST_P(ImageBufferChannels, SizedConstructorStoresTheShape)
{
    const int c = GetParam();
    const FloatImage img(5, 4, c);
    ASSERT_NE(img.data, nullptr);
    EXPECT_EQ(img.width, 5);
    EXPECT_EQ(img.height, 4);
    EXPECT_EQ(img.fPixelWidth, c);
    EXPECT_EQ(img.colorChannels, c == 4 ? 3 : c);
    EXPECT_EQ(img.sampleCount(), size_t(5 * 4 * c));
    EXPECT_TRUE(img.ownsData);
    EXPECT_EQ(img.scale, 1.0f);
}

TEST_P(ImageBufferChannels, CopyConstructorIsIndependentAndSkipsMetadata)
{
    const int c = GetParam();
    ByteImage src(6, 3, c);
    fillPattern(src);
    src.borderInsets = {1, 2, 3, 4};
    src.scale = 2.5f;
    src.setMetadata(new TagMetadata(7));

    ByteImage copy(src);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_NE(copy.data, src.data);
    EXPECT_EQ(copy.width, 6);
    EXPECT_EQ(copy.height, 3);
    EXPECT_EQ(copy.fPixelWidth, c);
    EXPECT_EQ(copy.colorChannels, src.colorChannels);
    for (size_t i = 0; i < src.sampleCount(); ++i)
        ASSERT_EQ(copy.data[i], src.data[i]) << i;
    EXPECT_EQ(copy.borderInsets.left, 1);
    EXPECT_EQ(copy.borderInsets.right, 2);
    EXPECT_EQ(copy.borderInsets.top, 3);
    EXPECT_EQ(copy.borderInsets.bottom, 4);
    EXPECT_EQ(copy.scale, 2.5f);
    EXPECT_EQ(copy.metadata, nullptr);

    src.data[0] = 200;
    EXPECT_EQ(copy.data[0], patternAt<uint8_t>(0));
}

TEST_P(ImageBufferChannels, ResizeKeepsOrLosesSamples)
{
    const int c = GetParam();
    FloatImage img(4, 4, c);
    fillPattern(img);
    float* before = img.data;
    img.resize(4, 4, c);
    EXPECT_EQ(img.data, before);
    img.resize(4, 4);  // -1 keeps the channel count
    EXPECT_EQ(img.data, before);
    EXPECT_EQ(img.data[5], patternAt<float>(5));

    img.resize(3, 7);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 7);
    EXPECT_EQ(img.fPixelWidth, c);
    ASSERT_NE(img.data, nullptr);

    img.resize(2, 2, 4);  // a 4-channel result comes out opaque
    EXPECT_EQ(img.fPixelWidth, 4);
    EXPECT_EQ(img.colorChannels, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img.data[i * 4 + 3], 255.0f);

    img.resize(0, 0, c);
    EXPECT_EQ(img.data, nullptr);
    img.resize(2, 3, c);
    EXPECT_NE(img.data, nullptr);
}

TEST_P(ImageBufferChannels, FillSetsColourAndAlphaOnly)
{
    const int c = GetParam();
    ByteImage img(7, 5, c);
    fillPattern(img);
    img.fill(10.9f, 20.0f, 300.0f, 44.0f);
    for (size_t p = 0; p < size_t(7 * 5); ++p) {
        const uint8_t* px = img.data + p * c;
        if (c < 3) {
            ASSERT_EQ(px[0], patternAt<uint8_t>(p * c)) << "fewer than 3 channels are left alone";
            continue;
        }
        ASSERT_EQ(px[0], 10);   // truncated
        ASSERT_EQ(px[1], 20);
        ASSERT_EQ(px[2], 44);   // 300 keeps its low 8 bits
        if (c == 4)
            ASSERT_EQ(px[3], 44);
    }

    FloatImage f(3, 6, c);
    fillPattern(f);
    f.fill(1.5f, -2.0f, 999.0f, 0.25f);
    for (size_t p = 0; p < size_t(3 * 6); ++p) {
        const float* px = f.data + p * c;
        if (c < 3) {
            ASSERT_EQ(px[0], patternAt<float>(p * c));
            continue;
        }
        ASSERT_EQ(px[0], 1.5f);
        ASSERT_EQ(px[1], -2.0f);
        ASSERT_EQ(px[2], 999.0f);
        if (c == 4)
            ASSERT_EQ(px[3], 0.25f);
    }
}

TEST_P(ImageBufferChannels, ClampTouchesEverySampleAndTurnsNaNIntoHi)
{
    const int c = GetParam();
    FloatImage img(3, 2, c);
    const float values[] = {-5.0f, 0.0f, 12.5f, 255.0f, 256.0f, NAN, INFINITY, -INFINITY};
    const size_t n = img.sampleCount();
    for (size_t i = 0; i < n; ++i)
        img.data[i] = values[i % 8];
    img.clamp(0.0f, 255.0f);
    const float expected[] = {0.0f, 0.0f, 12.5f, 255.0f, 255.0f, 255.0f, 255.0f, 0.0f};
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(img.data[i], expected[i % 8]) << i;
}

TEST_P(ImageBufferChannels, QuarterTurns)
{
    const int c = GetParam();
    FloatImage img(4, 3, c);
    fillPattern(img);
    img.borderInsets = {5, 5, 5, 5};
    img.scale = 3.0f;

    for (bool clockwise : {true, false}) {
        FloatImage* r = img.rotated90(clockwise);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->width, 3);
        EXPECT_EQ(r->height, 4);
        EXPECT_EQ(r->fPixelWidth, c);
        EXPECT_EQ(r->scale, 1.0f);
        EXPECT_EQ(r->borderInsets.left, 0);
        EXPECT_EQ(r->metadata, nullptr);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int tx = clockwise ? 3 - 1 - y : y;
                const int ty = clockwise ? x : 4 - 1 - x;
                for (int k = 0; k < c; ++k)
                    ASSERT_EQ(r->pixelAt(tx, ty)[k], img.pixelAt(x, y)[k]);
            }
        }
        // The top-left pixel goes to the top-right (clockwise) or bottom-left corner.
        const float* corner = clockwise ? r->pixelAt(2, 0) : r->pixelAt(0, 3);
        EXPECT_EQ(corner[0], img.data[0]);
        delete r;
    }

    // Four clockwise turns give the image back.
    FloatImage* a = img.rotated90(true);
    FloatImage* b = a->rotated90(true);
    FloatImage* d = b->rotated90(true);
    FloatImage* e = d->rotated90(true);
    ASSERT_EQ(e->width, 4);
    for (size_t i = 0; i < img.sampleCount(); ++i)
        ASSERT_EQ(e->data[i], img.data[i]);
    delete a;
    delete b;
    delete d;
    delete e;
}

INSTANTIATE_TEST_SUITE_P(OneThreeFour, ImageBufferChannels, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "channels";
                         });

struct CopyCase {
    int sourceChannels;
    int targetChannels;
    bool takeChannels;
    int resultChannels;
};

class ImageBufferCopyFrom : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ImageBufferCopyFrom, ConvertsChannels)
{
    const CopyCase k = GetParam();
    FloatImage src(3, 2, k.sourceChannels);
    fillPattern(src);
    src.scale = 4.0f;
    src.borderInsets = {0, 1, 0, 2};
    FloatImage dst(3, 2, k.targetChannels);
    dst.fill(-1, -1, -1, -1);
    if (k.targetChannels < 3) {
        for (size_t i = 0; i < dst.sampleCount(); ++i)
            dst.data[i] = -1;
    }
    float* before = dst.data;
    dst.copyFrom(src, k.takeChannels);

    EXPECT_EQ(dst.fPixelWidth, k.resultChannels);
    EXPECT_EQ(dst.colorChannels, k.resultChannels == 4 ? 3 : k.resultChannels);
    if (k.resultChannels == k.targetChannels)
        EXPECT_EQ(dst.data, before) << "a matching buffer is kept";
    EXPECT_EQ(dst.scale, 4.0f);
    EXPECT_EQ(dst.borderInsets.bottom, 2);
    const int n = std::min(k.sourceChannels, k.resultChannels);
    for (int p = 0; p < 6; ++p) {
        const float* d = dst.data + p * k.resultChannels;
        for (int s = 0; s < n; ++s)
            ASSERT_EQ(d[s], src.data[p * k.sourceChannels + s]);
        if (k.resultChannels == 4 && k.sourceChannels < 4)
            ASSERT_EQ(d[3], 255.0f) << "alpha becomes opaque";
        if (k.resultChannels == 3 && n == 1 && k.resultChannels == k.targetChannels) {
            ASSERT_EQ(d[1], -1.0f) << "grey fills only the first channel";
            ASSERT_EQ(d[2], -1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBufferCopyFrom,
    ::testing::Values(CopyCase{4, 3, false, 3},   // RGBA into RGB drops alpha
                      CopyCase{3, 4, false, 4},   // RGB into RGBA is opaque
                      CopyCase{1, 3, false, 3},   // grey into RGB
                      CopyCase{4, 1, false, 1}, CopyCase{1, 4, false, 4},
                      CopyCase{4, 3, true, 4}, CopyCase{1, 3, true, 1},
                      CopyCase{3, 3, true, 3}, CopyCase{4, 4, false, 4}));

TEST(ImageBuffer, CopyFromReallocatesForANewSize)
{
    ByteImage src(5, 2, 4);
    fillPattern(src);
    ByteImage dst(1, 1, 3);
    dst.copyFrom(src, false);
    EXPECT_EQ(dst.width, 5);
    EXPECT_EQ(dst.height, 2);
    EXPECT_EQ(dst.fPixelWidth, 3);
    EXPECT_EQ(dst.data[3], src.data[4]);

    FloatImage zeroChannels(2, 2, 0);  // a target without channels falls back to 3
    FloatImage rgba(3, 3, 4);
    fillPattern(rgba);
    zeroChannels.copyFrom(rgba, false);
    EXPECT_EQ(zeroChannels.fPixelWidth, 3);
    EXPECT_EQ(zeroChannels.data[3], rgba.data[4]);

    FloatImage empty;
    rgba.copyFrom(empty);
    EXPECT_EQ(rgba.data, nullptr);
    EXPECT_EQ(rgba.width, 0);

    ByteImage self(2, 2, 3);
    fillPattern(self);
    self.copyFrom(self);
    EXPECT_EQ(self.data[11], patternAt<uint8_t>(11));
}

TEST(ImageBuffer, CopyFromIntoABorrowedBufferOfTheSameShape)
{
    float external[2 * 2 * 3] = {};
    FloatImage view;
    view.data = external;
    view.width = 2;
    view.height = 2;
    view.fPixelWidth = 3;
    view.ownsData = false;
    FloatImage src(2, 2, 3);
    fillPattern(src);
    view.copyFrom(src);
    EXPECT_EQ(view.data, external);
    EXPECT_EQ(external[7], patternAt<float>(7));
    view.data = nullptr;
}

TEST(ImageBuffer, MetadataIsOwnedAndClonedByQuarterTurns)
{
    const int liveBefore = TagMetadata::live;
    {
        FloatImage img(2, 3, 3);
        fillPattern(img);
        img.setMetadata(new TagMetadata(1));
        img.setMetadata(new TagMetadata(2));  // the first is deleted
        EXPECT_EQ(TagMetadata::live, liveBefore + 1);

        FloatImage* turned = img.rotated90(false);
        ASSERT_NE(turned->metadata, nullptr);
        EXPECT_NE(turned->metadata, img.metadata);
        EXPECT_EQ(static_cast<TagMetadata*>(turned->metadata)->tag, 2);
        EXPECT_EQ(TagMetadata::live, liveBefore + 2);
        delete turned;
        EXPECT_EQ(TagMetadata::live, liveBefore + 1);

        img.setMetadata(img.metadata);  // handing back its own record changes nothing
        EXPECT_EQ(TagMetadata::live, liveBefore + 1);
        img.setMetadata(nullptr);
        EXPECT_EQ(TagMetadata::live, liveBefore);
        img.setMetadata(new TagMetadata(3));
    }
    EXPECT_EQ(TagMetadata::live, liveBefore);
}

TEST(ImageBuffer, FillIsTheSameOnOneThreadAndMany)
{
    FloatImage a(37, 53, 4), b(37, 53, 4);
    platform::setForceSerial(true);
    a.fill(1, 2, 3, 4);
    platform::setForceSerial(false);
    b.fill(1, 2, 3, 4);
    for (size_t i = 0; i < a.sampleCount(); ++i)
        ASSERT_EQ(a.data[i], b.data[i]);
    FloatImage oneRow(9, 1, 3);
    oneRow.fill(7, 8, 9, 0);
    EXPECT_EQ(oneRow.data[26], 9.0f);
}

TEST(ImageBuffer, ByteFillOfNonFiniteValuesIsDefined)
{
    ByteImage img(2, 2, 4);
    img.fill(NAN, INFINITY, -INFINITY, 1e30f);
    EXPECT_EQ(img.data[0], 0);
    img.fill(-1.0f, 255.9f, 256.0f, 511.0f);
    EXPECT_EQ(img.data[0], 255);  // -1 keeps its low 8 bits
    EXPECT_EQ(img.data[1], 255);
    EXPECT_EQ(img.data[2], 0);
    EXPECT_EQ(img.data[3], 255);
}

class ImageBufferFileLoader : public ::testing::Test {
protected:
    void TearDown() override { setByteImageFileLoader(nullptr); }
    static std::string lastPath;
    static bool answer;
    static bool fakeLoad(const GrowString& path, ByteImage& target)
    {
        lastPath = path.c_str();
        target.resize(3, 2);
        target.fill(1, 2, 3, 4);
        return answer;
    }
};
std::string ImageBufferFileLoader::lastPath;
bool ImageBufferFileLoader::answer = true;

TEST_F(ImageBufferFileLoader, WithoutALoaderTheImageIsOpaqueRed)
{
    ASSERT_EQ(byteImageFileLoader(), nullptr);
    bool ok = true;
    ByteImage img("/no/such/picture.png", &ok, 4);
    EXPECT_FALSE(ok);
    EXPECT_EQ(img.width, 10);
    EXPECT_EQ(img.height, 10);
    EXPECT_EQ(img.fPixelWidth, 4);
    for (int p = 0; p < 100; ++p) {
        ASSERT_EQ(img.data[p * 4 + 0], 255);
        ASSERT_EQ(img.data[p * 4 + 1], 0);
        ASSERT_EQ(img.data[p * 4 + 2], 0);
        ASSERT_EQ(img.data[p * 4 + 3], 255);
    }
    ByteImage rgb("x.png", nullptr, 3);  // ok may be null
    EXPECT_EQ(rgb.fPixelWidth, 3);
    EXPECT_EQ(rgb.data[0], 255);
}

TEST_F(ImageBufferFileLoader, TheInstalledLoaderReadsTheFile)
{
    setByteImageFileLoader(&fakeLoad);
    for (bool result : {true, false}) {
        answer = result;
        bool ok = !result;
        ByteImage img(":/img/border.png", &ok, 4, true);
        EXPECT_EQ(ok, result);
        EXPECT_EQ(lastPath, ":/img/border.png");
        EXPECT_EQ(img.width, 3);
        EXPECT_EQ(img.height, 2);
        EXPECT_EQ(img.fPixelWidth, 4);
        EXPECT_EQ(img.data[0], 1);  // whatever the loader left, failed or not
    }
}

} // namespace

// Large buffers (here 1200 x 1000 x 4 floats, 19 MB) are kept when released and handed to the
// next image of the same size, which still starts zeroed as fresh memory does; copies and
// channel conversions of large images (run on all threads) give every sample.
namespace largebuffers {

constexpr int kW = 1200, kH = 1000;

TEST(ImageBuffer, ALargeBufferOfARepeatedSizeIsReusedAndComesZeroed)
{
    const float* first = nullptr;
    {
        FloatImage a(kW, kH, 4);
        first = a.data;
        a.setAllSamples(7.0f);
    }
    FloatImage b(kW, kH, 4);
    EXPECT_EQ(b.data, first);
    for (size_t i = 0; i < b.sampleCount(); ++i)
        ASSERT_EQ(b.data[i], 0.0f) << i;
    // A resize to a size just released zeroes the colour and sets alpha opaque.
    ByteImage c(kW * 4, kH, 4);
    std::fill(c.data, c.data + c.sampleCount(), uint8_t(9));
    c.resize(kW * 4, kH, 3);
    ByteImage d;
    d.resize(kW * 4, kH, 4);
    for (size_t i = 0; i < d.sampleCount(); ++i)
        ASSERT_EQ(int(d.data[i]), i % 4 == 3 ? 255 : 0) << i;
}

// Fresh memory for a size the pool does not hold (its pages made resident in pieces, whose
// last one ends off a page) is zero in every sample, as a held buffer is after its reuse.
TEST(ImageBuffer, ALargeBufferOfFreshMemoryIsZeroEverywhere)
{
    releaseHeldImageBuffers();
    const FloatImage floats(1201, 1001, 3); // 14.4 MB, ending 1 KB into a page
    for (size_t i = 0; i < floats.sampleCount(); ++i)
        ASSERT_EQ(floats.data[i], 0.0f) << i;
    ByteImage bytes;
    bytes.resize(2999, 1777, 4); // 21.3 MB, opaque
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        ASSERT_EQ(int(bytes.data[i]), i % 4 == 3 ? 255 : 0) << i;
}

TEST(ImageBuffer, LargeCopiesAndConversionsGiveEverySample)
{
    FloatImage source(kW, kH, 3);
    for (size_t i = 0; i < source.sampleCount(); ++i)
        source.data[i] = float(i % 251) + 0.25f;
    {
        FloatImage released(kW, kH, 3); // a kept buffer of the copy's size, full of other values
        released.setAllSamples(-1.0f);
    }
    const FloatImage copy(source);
    for (size_t i = 0; i < copy.sampleCount(); ++i)
        ASSERT_EQ(copy.data[i], source.data[i]) << i;
    FloatImage withAlpha(0, 0, 4); // keeps its four channels, made at the source's size
    withAlpha.copyFrom(source, false);
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; ++x) {
            const float* p = withAlpha.pixelAt(x, y);
            const float* s = source.pixelAt(x, y);
            ASSERT_EQ(p[0], s[0]);
            ASSERT_EQ(p[2], s[2]);
            ASSERT_EQ(p[3], 255.0f) << x << "," << y;
        }
}

// Copies larger than the processor's cache write past it, in pieces on all threads: every
// sample arrives, also into a borrowed buffer that starts off a 16-byte boundary and ends
// in a part of a piece, and nothing beside the target is written.
TEST(ImageBuffer, CopiesLargerThanTheCacheGiveEverySample)
{
    constexpr int kW = 3001, kH = 1000; // 36 MB of floats
    FloatImage source(kW, kH, 3);
    for (size_t i = 0; i < source.sampleCount(); ++i)
        source.data[i] = float(i % 65521) * 0.5f - 7.0f;
    const FloatImage copy(source);
    ASSERT_EQ(std::memcmp(copy.data, source.data, source.sampleCount() * sizeof(float)), 0);

    std::vector<float> backing(source.sampleCount() + 3, -99.0f);
    FloatImage borrowed;
    borrowed.data = backing.data() + 1;
    borrowed.width = kW;
    borrowed.height = kH;
    borrowed.fPixelWidth = 3;
    borrowed.ownsData = false;
    borrowed.copyFrom(source, true);
    EXPECT_EQ(borrowed.data, backing.data() + 1) << "a matching buffer is kept";
    EXPECT_EQ(std::memcmp(borrowed.data, source.data, source.sampleCount() * sizeof(float)), 0);
    EXPECT_EQ(backing.front(), -99.0f);
    EXPECT_EQ(backing[backing.size() - 2], -99.0f);
    EXPECT_EQ(backing.back(), -99.0f);
    borrowed.data = nullptr;
}

} // namespace largebuffers

// Threads making and dropping large images of two sizes and both sample types at once:
// every buffer handed out is the image's alone while it lives (what one thread writes,
// it reads back), comes zeroed unless it is a whole copy, and a copy holds its source.
namespace largebuffers {

template <typename T>
bool holdsOnly(const ImageBuffer<T>& image, T value)
{
    const size_t n = image.sampleCount();
    for (size_t i = 0; i < n; i += 61)
        if (image.data[i] != value)
            return false;
    return n > 0 && image.data[n - 1] == value;
}

TEST(ImageBuffer, ThreadsSharingTheKeptBuffersNeverShareABuffer)
{
    constexpr int kThreads = 6, kRounds = 24;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &faults] {
            const float mark = float(t + 1);
            FloatImage source(kW, kH, 3);
            source.setAllSamples(mark + 0.5f);
            for (int round = 0; round < kRounds; ++round) {
                switch ((round + t) % 4) {
                case 0: { // the size of a copy's, made zeroed
                    FloatImage image(kW, kH, 3);
                    faults += !holdsOnly(image, 0.0f);
                    image.setAllSamples(mark);
                    std::this_thread::yield();
                    faults += !holdsOnly(image, mark);
                    break;
                }
                case 1: { // a whole copy of a released buffer's size
                    FloatImage copy(source);
                    faults += !holdsOnly(copy, mark + 0.5f);
                    std::this_thread::yield();
                    faults += !holdsOnly(copy, mark + 0.5f);
                    break;
                }
                case 2: { // 8-bit, as many bytes as the float images' samples
                    ByteImage bytes(kW * 4, kH, 3);
                    faults += !holdsOnly(bytes, uint8_t(0));
                    std::fill(bytes.data, bytes.data + bytes.sampleCount(), uint8_t(t + 1));
                    std::this_thread::yield();
                    faults += !holdsOnly(bytes, uint8_t(t + 1));
                    break;
                }
                default: { // the other float size, resized from nothing
                    FloatImage image;
                    image.resize(kH, kW, 4);
                    faults += image.data[3] != 255.0f || image.data[0] != 0.0f;
                    image.setAllSamples(-mark);
                    std::this_thread::yield();
                    faults += !holdsOnly(image, -mark);
                    break;
                }
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
}

} // namespace largebuffers

// The pool of released large buffers: one budget for every sample type, given back to the
// system once idle and on request, never woken for nothing.
namespace heldbuffers {

using namespace std::chrono_literals;

// Waits until nothing is held (the pool's own thread gives idle blocks back); false after a
// minute, which only a hung pool takes.
bool nothingHeldSoon()
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (heldImageBufferBytes() != 0)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

// Puts the machine's budget and the usual idle time back after a test.
struct PoolSettings {
    ~PoolSettings()
    {
        setImageBufferHoldBudget(0);
        setImageBufferIdleRelease(1500ms);
    }
};

TEST(ImageBufferPool, OneBufferServesEverySampleTypeOfItsByteSize)
{
    PoolSettings settings;
    setImageBufferIdleRelease(std::chrono::hours(1));
    releaseHeldImageBuffers();
    const void* first = nullptr;
    {
        FloatImage floats(1200, 1000, 4); // 19.2 MB
        first = floats.data;
        floats.setAllSamples(3.0f);
    }
    EXPECT_EQ(heldImageBufferBytes(), size_t(1200) * 1000 * 4 * sizeof(float));
    {
        ByteImage bytes(4800, 1000, 4); // as many bytes, zeroed
        EXPECT_EQ(static_cast<const void*>(bytes.data), first);
        EXPECT_EQ(heldImageBufferBytes(), 0u);
        EXPECT_TRUE(largebuffers::holdsOnly(bytes, uint8_t(0)));
    }
    ImageBuffer<double> sums(600, 1000, 4); // as many bytes again, as the disc blurs take them
    EXPECT_EQ(static_cast<const void*>(sums.data), first);
    EXPECT_EQ(heldImageBufferBytes(), 0u);
}

// The budget counts every type together: under a 40 MB budget, 8-bit, float and double
// buffers of 12, 16 and 24 MB dropped one after the other are held while they fit, the
// oldest going first, and a buffer larger than the budget is not held at all.
TEST(ImageBufferPool, OneBudgetForEveryTypeDropsTheOldestFirst)
{
    PoolSettings settings;
    setImageBufferIdleRelease(std::chrono::hours(1));
    releaseHeldImageBuffers();
    setImageBufferHoldBudget(size_t(40) << 20);
    constexpr size_t MB = size_t(1) << 20;
    { ByteImage bytes(4096, 1024, 3); }
    EXPECT_EQ(heldImageBufferBytes(), 12 * MB);
    { FloatImage floats(1024, 1024, 4); }
    EXPECT_EQ(heldImageBufferBytes(), 28 * MB);
    { ImageBuffer<double> sums(1024, 1024, 3); } // the 8-bit buffer goes
    EXPECT_EQ(heldImageBufferBytes(), 40 * MB);
    {
        ByteImage bytes(4096, 1024, 3); // fresh memory: its old buffer went
        EXPECT_EQ(heldImageBufferBytes(), 40 * MB);
    } // the float buffer goes
    EXPECT_EQ(heldImageBufferBytes(), 36 * MB);
    { ImageBuffer<double> big(1024, 1024, 6); } // 48 MB, more than the budget: never held
    EXPECT_EQ(heldImageBufferBytes(), 36 * MB);
    releaseHeldImageBuffers();
    EXPECT_EQ(heldImageBufferBytes(), 0u);
}

TEST(ImageBufferPool, AReleasedBufferWaitsForItsSizeOnlyAMoment)
{
    PoolSettings settings;
    setImageBufferIdleRelease(std::chrono::hours(1));
    releaseHeldImageBuffers();
    { FloatImage image(1200, 1000, 3); }
    ASSERT_GT(heldImageBufferBytes(), 0u);
    // Shortened, the idle time applies to what is held already.
    setImageBufferIdleRelease(20ms);
    EXPECT_TRUE(nothingHeldSoon());
    // And to every buffer released later; each time the pool's thread starts again.
    for (int round = 0; round < 3; ++round) {
        { ByteImage image(3000, 2000, 3); }
        EXPECT_TRUE(nothingHeldSoon()) << round;
    }
}

// Released large buffers leave the process once idle: in a child process, two 24 MP float
// images, two 8-bit ones and a disc blur's double sums of one made and dropped leave the
// resident size where it was within 3 s (they all stayed, 1.5 GB).
TEST(ImageBufferPool, ReleasedBuffersLeaveTheProcessWithinThreeSeconds)
{
    if (testsupport::kSanitizerBuild)
        GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
    if (testsupport::inResidentChild()) {
        platform::parallelFor(0, 1000, [](int) {}); // the worker threads are up before the count
        const double before = testsupport::residentMb();
        {
            FloatImage a(6000, 4000, 3), b(6000, 4000, 3);
            ByteImage c(6000, 4000, 3), d(6000, 4000, 3);
            ImageBuffer<double> sums(6001 * 3, 4000, 1);
        }
        const double peak = testsupport::peakResidentMb();
        const auto start = std::chrono::steady_clock::now();
        double after = testsupport::residentMb();
        while (after - before > 32.0 && std::chrono::steady_clock::now() - start < 3s) {
            std::this_thread::sleep_for(10ms);
            after = testsupport::residentMb();
        }
        testsupport::printFigures("before=" + std::to_string(before) + " peak=" + std::to_string(peak) +
                                  " after=" + std::to_string(after));
        return;
    }
    const std::string figures = testsupport::runInResidentChild();
    ASSERT_FALSE(figures.empty());
    std::printf("%s\n", figures.c_str());
    const double before = testsupport::figure(figures, "before");
    EXPECT_GT(testsupport::figure(figures, "peak") - before, 1200.0) << figures; // the images were resident
    EXPECT_LT(testsupport::figure(figures, "after") - before, 32.0) << figures;
}

// Threads making and dropping images of two sizes and every type while the pool's thread
// gives idle buffers back at once and another thread empties the pool: every image still
// has a buffer of its own, zeroed, and once the threads end nothing stays held.
TEST(ImageBufferPool, IdleReleaseRacesTakesAndDropsSafely)
{
    PoolSettings settings;
    setImageBufferIdleRelease(0ms);
    constexpr int kThreads = 6, kRounds = 16;
    std::atomic<int> faults{0};
    std::atomic<bool> done{false};
    std::thread emptier([&done] {
        while (!done.load()) {
            releaseHeldImageBuffers();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < kRounds; ++round) {
                if (round % 5 == 4)
                    setImageBufferIdleRelease(round % 2 ? 1ms : 0ms);
                switch ((round + t) % 3) {
                case 0: {
                    FloatImage image(1200, 1000, 3);
                    faults += !largebuffers::holdsOnly(image, 0.0f);
                    image.setAllSamples(float(t + 1));
                    std::this_thread::yield();
                    faults += !largebuffers::holdsOnly(image, float(t + 1));
                    break;
                }
                case 1: {
                    ByteImage image(4800, 1000, 3);
                    faults += !largebuffers::holdsOnly(image, uint8_t(0));
                    std::fill(image.data, image.data + image.sampleCount(), uint8_t(t + 1));
                    std::this_thread::yield();
                    faults += !largebuffers::holdsOnly(image, uint8_t(t + 1));
                    break;
                }
                default: {
                    ImageBuffer<double> sums(1000, 1000, 1);
                    faults += sums.data[0] != 0.0 || sums.data[sums.sampleCount() - 1] != 0.0;
                    break;
                }
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    done = true;
    emptier.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_TRUE(nothingHeldSoon());
}

} // namespace heldbuffers
