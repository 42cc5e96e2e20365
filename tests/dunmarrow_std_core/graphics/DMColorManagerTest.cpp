/*
 * Checks that colour managers build, drop and rebuild their Little CMS transforms, and that images
 * converted with them get the colours Little CMS itself gives. A manager pairs its own profile
 * with the display's, so the fixture pins the display to built-in sRGB, and a test that needs
 * another display overrides it before it builds or changes a manager. A manager is either valid
 * with four transforms, two depths in two directions, or invalid with none, and converting with an
 * invalid one leaves the samples unchanged. Reference colours come from directTransform8 or from
 * the manager's own transform handle.
 */
#include "dunmarrow_std_core/graphics/DMColorManager.h"
#include "dunmarrow_std_core/graphics/IntImage.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "tests/support/LcmsTransform.h"

using testsupport::directTransform8;

namespace {

// Counts the Little CMS blocks allocated while a test watches, to prove that what a
// manager builds it also frees.
struct LcmsAllocations {
    // The hooks run on whichever thread calls Little CMS, so the set and the flag are read and
    // written under this lock.
    std::mutex lock;
    std::unordered_set<void*> live;
    // Blocks allocated outside a watch are not recorded, so what Little CMS still holds from
    // earlier tests does not count as a leak.
    bool watching = false;
};
LcmsAllocations& allocations()
{
    static LcmsAllocations a;
    return a;
}

void* countingMalloc(cmsContext, cmsUInt32Number size)
{
    void* p = std::malloc(size);
    LcmsAllocations& a = allocations();
    std::lock_guard<std::mutex> lock(a.lock);
    if (p && a.watching)
        a.live.insert(p);
    return p;
}

void countingFree(cmsContext, void* p)
{
    {
        // The address leaves the set before the block is freed. The other way round, another
        // thread could be given the same address and record it, and this erase would then drop the
        // new block.
        LcmsAllocations& a = allocations();
        std::lock_guard<std::mutex> lock(a.lock);
        a.live.erase(p);
    }
    std::free(p);
}

void* countingRealloc(cmsContext, void* p, cmsUInt32Number size)
{
    void* q = std::realloc(p, size);
    LcmsAllocations& a = allocations();
    std::lock_guard<std::mutex> lock(a.lock);
    if (q) {
        // A resized block can move, so the new address takes the old one's place, but only if the
        // old one was recorded. When realloc fails, the old block is still alive and stays in the
        // set.
        const bool tracked = a.live.erase(p) > 0;
        if (tracked)
            a.live.insert(q);
    }
    return q;
}

void installCountingAllocator()
{
    // The last three hooks are optional; left null, Little CMS uses its own versions, which build
    // on the ones given here.
    static cmsPluginMemHandler plugin = {
        {cmsPluginMagicNumber, 2000, cmsPluginMemHandlerSig, nullptr},
        countingMalloc, countingFree, countingRealloc, nullptr, nullptr, nullptr};
    // Registered once per process and not removed afterwards, so the hooks also serve the tests
    // that follow; the watching flag keeps them passive there.
    static bool installed = cmsPlugin(&plugin);
    ASSERT_TRUE(installed);
}

std::vector<uint8_t> saveProfile(cmsHPROFILE h)
{
    // Takes over the handle: it is closed here whether or not saving works, and a null handle
    // gives an empty vector. The first save call, without a buffer, reports the size needed; the
    // second writes the bytes.
    std::vector<uint8_t> bytes;
    cmsUInt32Number size = 0;
    if (h && cmsSaveProfileToMem(h, nullptr, &size)) {
        bytes.resize(size);
        cmsSaveProfileToMem(h, bytes.data(), &size);
    }
    if (h)
        cmsCloseProfile(h);
    return bytes;
}

std::vector<uint8_t> colourGrid()
{
    // Steps of 17 give 16 levels per channel, from 0 to 255 with both ends included: 16 x 16 x 16
    // = 4096 colours, 12288 bytes.
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                rgb.push_back(uint8_t(r));
                rgb.push_back(uint8_t(g));
                rgb.push_back(uint8_t(b));
            }
    return rgb;
}

class DMColorManagerTest : public ::testing::Test {
protected:
    // The machine's display is not part of the test: the display is sRGB unless a test
    // says otherwise.
    void SetUp() override { overrideDisplayProfileForTesting(builtInSrgbProfile()); }
    // nullopt removes the override. An empty vector is something else: it stands for a display
    // without a profile, which one case of the failure test needs.
    void TearDown() override { overrideDisplayProfileForTesting(std::nullopt); }
};

bool noTransforms(const DMColorManager& m)
{
    // Looks at the flag and the four handles together, so a manager that clears the flag but keeps
    // an old transform does not pass.
    return !m.valid && !m.profileToDisplay8 && !m.profileToDisplay16 && !m.displayToProfile8
           && !m.displayToProfile16;
}

} // namespace

TEST_F(DMColorManagerTest, BuiltInProfilesAreVersion2DisplayRgbXyz)
{
    for (int kind : {DMColorManager::ProfileSrgb, DMColorManager::ProfileAdobeRgb,
                     DMColorManager::ProfileRec709}) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> bytes = builtInProfile(kind);
        // An ICC header is 128 bytes long, so this also guards the indexing of its size field
        // below, which is stored with the highest byte first.
        ASSERT_GT(bytes.size(), 128u);
        // The header's size field is the byte count.
        const uint32_t size = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16)
                              | (uint32_t(bytes[2]) << 8) | bytes[3];
        EXPECT_EQ(size, bytes.size());
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        ASSERT_NE(h, nullptr);
        EXPECT_LT(cmsGetProfileVersion(h), 3.0);
        EXPECT_GE(cmsGetProfileVersion(h), 2.0);
        EXPECT_EQ(cmsGetDeviceClass(h), cmsSigDisplayClass);
        EXPECT_EQ(cmsGetColorSpace(h), cmsSigRgbData);
        EXPECT_EQ(cmsGetPCS(h), cmsSigXYZData);
        cmsCloseProfile(h);
    }
    EXPECT_EQ(builtInProfile(DMColorManager::ProfileSrgb), builtInSrgbProfile());
    EXPECT_EQ(builtInProfile(DMColorManager::ProfileAdobeRgb), builtInAdobeRgbProfile());
    EXPECT_TRUE(builtInProfile(DMColorManager::ProfileNone).empty());
    EXPECT_TRUE(builtInProfile(DMColorManager::ProfileCustom).empty());
    EXPECT_TRUE(builtInProfile(17).empty());
    EXPECT_EQ(builtInProfile(DMColorManager::ProfileDisplay), displayProfileBytes());
}

// The built-in sRGB stands in for the published one: against Little CMS's own sRGB it
// may differ by at most one 8-bit level in either direction.
TEST_F(DMColorManagerTest, BuiltInSrgbMatchesLittleCmsSrgbWithinOneLevel)
{
    const std::vector<uint8_t> reference = saveProfile(cmsCreate_sRGBProfile());
    const std::vector<uint8_t> ours = builtInSrgbProfile();
    const std::vector<uint8_t> grid = colourGrid();
    // Both profiles should describe the same space, so a transform between them ought to return
    // its input; the output is therefore compared with the grid itself. Running it both ways tests
    // the built-in profile as source and as destination.
    for (int direction = 0; direction < 2; ++direction) {
        std::vector<uint8_t> out = direction == 0 ? directTransform8(ours, reference, grid)
                                                  : directTransform8(reference, ours, grid);
        int worst = 0;
        for (size_t i = 0; i < grid.size(); ++i)
            worst = std::max(worst, std::abs(int(out[i]) - int(grid[i])));
        EXPECT_LE(worst, 1) << "direction " << direction;
    }
}

// Adobe RGB and Rec. 709 against profiles Little CMS builds from the same published values.
TEST_F(DMColorManagerTest, BuiltInAdobeAndRec709MatchTheirPrimaries)
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE adobe = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // 563 / 256 = 2.19921875 is the gamma that Adobe RGB is defined with. The one curve serves
    // three channels, so it is freed once, after the profile has been saved and closed.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* adobeCurves[3] = {gamma, gamma, gamma};
    const std::vector<uint8_t> adobeReference =
        saveProfile(cmsCreateRGBProfile(&d65, &adobe, adobeCurves));
    cmsFreeToneCurve(gamma);

    const cmsCIExyYTRIPLE rec709 = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    // Inverse BT.709 OETF as Little CMS's parametric type 4.
    const double p[5] = {1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081};
    // The parameters are g, a, b, c, d: from d upward the value is (a x + b)^g, below it c x. The
    // two pieces meet at 0.081: 0.081 / 4.5 = 0.018, and (0.18 / 1.099)^(1 / 0.45) is about 0.018
    // too.
    cmsToneCurve* bt709 = cmsBuildParametricToneCurve(nullptr, 4, p);
    cmsToneCurve* recCurves[3] = {bt709, bt709, bt709};
    const std::vector<uint8_t> recReference =
        saveProfile(cmsCreateRGBProfile(&d65, &rec709, recCurves));
    cmsFreeToneCurve(bt709);

    const std::vector<uint8_t> grid = colourGrid();
    struct Case {
        int kind;
        const std::vector<uint8_t>* reference;
    } cases[] = {{DMColorManager::ProfileAdobeRgb, &adobeReference},
                 {DMColorManager::ProfileRec709, &recReference}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out = directTransform8(builtInProfile(c.kind), *c.reference, grid);
        int worst = 0;
        for (size_t i = 0; i < grid.size(); ++i)
            worst = std::max(worst, std::abs(int(out[i]) - int(grid[i])));
        EXPECT_LE(worst, 1) << "kind " << c.kind;
    }
}

TEST_F(DMColorManagerTest, KindsThatNeverConvertAreInvalid)
{
    // These are invalid for different reasons: None has no profile, Display would convert the
    // display's space into itself, and Custom without bytes has nothing to open. Display still
    // keeps its bytes, so they can be read from the manager.
    DMColorManager none(DMColorManager::ProfileNone, nullptr);
    EXPECT_TRUE(noTransforms(none));
    EXPECT_TRUE(none.profile.empty());

    DMColorManager display(DMColorManager::ProfileDisplay, nullptr);
    EXPECT_TRUE(noTransforms(display));
    EXPECT_EQ(display.profile, displayProfileBytes());
    EXPECT_EQ(display.getKind(), DMColorManager::ProfileDisplay);

    DMColorManager custom(DMColorManager::ProfileCustom, nullptr);
    EXPECT_TRUE(noTransforms(custom));
    DMColorManager customEmpty(nullptr, 0);
    EXPECT_TRUE(noTransforms(customEmpty));
    EXPECT_EQ(customEmpty.getKind(), DMColorManager::ProfileCustom);
}

TEST_F(DMColorManagerTest, BuiltInKindsAndCustomBytesAreValid)
{
    for (int kind : {DMColorManager::ProfileSrgb, DMColorManager::ProfileAdobeRgb,
                     DMColorManager::ProfileRec709}) {
        DMColorManager m(kind, nullptr);
        EXPECT_TRUE(m.valid) << kind;
        EXPECT_EQ(m.profile, builtInProfile(kind));
        EXPECT_EQ(m.displayProfile, builtInSrgbProfile());
    }
    // Bytes given with a built-in kind are ignored.
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    DMColorManager srgb(DMColorManager::ProfileSrgb, &adobe);
    EXPECT_EQ(srgb.profile, builtInSrgbProfile());

    // Pointer and length carry no kind, so this constructor implies ProfileCustom, even when the
    // bytes equal a built-in profile.
    DMColorManager custom(reinterpret_cast<const char*>(adobe.data()), adobe.size());
    EXPECT_TRUE(custom.valid);
    EXPECT_EQ(custom.getKind(), DMColorManager::ProfileCustom);
    EXPECT_EQ(custom.profile, adobe);
}

// Any setProfile that cannot finish leaves no transforms behind: the manager must not
// go on converting with the colours of its previous profile.
TEST_F(DMColorManagerTest, FailedSetProfileLeavesTheManagerInvalid)
{
    std::vector<uint8_t> garbage(600, 0x5a);
    std::vector<uint8_t> truncated = builtInSrgbProfile();
    // 200 bytes leave the 128-byte header whole but hold less data than its size field announces.
    truncated.resize(200);
    // Opens, but is grey: no RGB transform can be built from it.
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    const std::vector<uint8_t> grey = saveProfile(cmsCreateGrayProfile(cmsD50_xyY(), g));
    cmsFreeToneCurve(g);
    // An empty result here would turn the grey case into a second empty-bytes case and hide what
    // it is for.
    ASSERT_FALSE(grey.empty());

    struct Case {
        const char* what;
        int kind;
        std::vector<uint8_t> bytes;
        bool noDisplay;
    } cases[] = {
        {"empty bytes", DMColorManager::ProfileCustom, {}, false},
        {"unopenable bytes", DMColorManager::ProfileCustom, garbage, false},
        {"truncated profile", DMColorManager::ProfileCustom, truncated, false},
        {"grey profile", DMColorManager::ProfileCustom, grey, false},
        {"no display profile", DMColorManager::ProfileSrgb, builtInSrgbProfile(), true},
        {"kind None", DMColorManager::ProfileNone, {}, false},
        {"kind Display", DMColorManager::ProfileDisplay, builtInSrgbProfile(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overrideDisplayProfileForTesting(builtInSrgbProfile());
        DMColorManager m(DMColorManager::ProfileAdobeRgb, nullptr);
        ASSERT_TRUE(m.valid);
        // The display is taken away after the manager has become valid, so the failure happens in
        // setProfile with four old transforms to drop. Removed earlier, it would stop the manager
        // from becoming valid at all.
        if (c.noDisplay)
            overrideDisplayProfileForTesting(std::vector<uint8_t>());
        m.setProfile(c.kind, c.bytes);
        EXPECT_TRUE(noTransforms(m));
        // The kind changes even when no transforms result: it tells what was asked for, and the
        // valid flag tells whether the manager converts.
        EXPECT_EQ(m.getKind(), c.kind);
        // It recovers with the next profile that works.
        overrideDisplayProfileForTesting(builtInSrgbProfile());
        // The display profile is needed again for this call, so it is restored first; otherwise
        // the case without a display could not recover.
        m.setKind(DMColorManager::ProfileRec709);
        EXPECT_TRUE(m.valid);
    }
}

// A display profile that Little CMS cannot open makes every manager invalid.
TEST_F(DMColorManagerTest, UnopenableDisplayProfileGivesNoTransforms)
{
    overrideDisplayProfileForTesting(std::vector<uint8_t>(300, 7));
    // The unusable bytes still end up in displayProfile, so the manager shows which display it was
    // tried with.
    DMColorManager m(DMColorManager::ProfileSrgb, nullptr);
    EXPECT_TRUE(noTransforms(m));
    EXPECT_EQ(m.displayProfile, std::vector<uint8_t>(300, 7));
}

TEST_F(DMColorManagerTest, EveryTransformIsFreed)
{
    installCountingAllocator();
    std::vector<uint8_t> garbage(600, 0x5a);
    {
        std::lock_guard<std::mutex> lock(allocations().lock);
        // Clearing and switching on happen under one lock, so blocks from before the watch do not
        // blur the count.
        allocations().live.clear();
        allocations().watching = true;
    }
    {
        // The inner scope ends the manager's life before the count is taken, so its destructor is
        // covered too. On the way, transforms are replaced, dropped by a failure, dropped for a
        // kind that has none, and finally destroyed.
        DMColorManager m(DMColorManager::ProfileSrgb, nullptr);
        ASSERT_TRUE(m.valid);
        m.setKind(DMColorManager::ProfileAdobeRgb);       // replaces four transforms
        m.setProfile(DMColorManager::ProfileCustom, garbage); // fails after dropping them
        m.setKind(DMColorManager::ProfileRec709);
        m.setKind(DMColorManager::ProfileNone);
        m.setKind(DMColorManager::ProfileAdobeRgb);
        ASSERT_TRUE(m.valid);
    }
    size_t leaked = 0;
    {
        std::lock_guard<std::mutex> lock(allocations().lock);
        allocations().watching = false;
        leaked = allocations().live.size();
        allocations().live.clear();
    }
    EXPECT_EQ(leaked, 0u);
}

TEST_F(DMColorManagerTest, Matches)
{
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    std::vector<uint8_t> sameLength = adobe;
    // One flipped bit at equal length: comparing lengths or kinds alone would wrongly report a
    // match.
    sameLength[100] ^= 1;
    const std::vector<uint8_t> srgb = builtInSrgbProfile();
    DMColorManager custom(DMColorManager::ProfileCustom, &adobe);
    DMColorManager builtIn(DMColorManager::ProfileSrgb, nullptr);
    DMColorManager none(DMColorManager::ProfileNone, nullptr);

    struct Case {
        const DMColorManager* manager;
        int kind;
        const std::vector<uint8_t>* bytes;
        bool expected;
    } cases[] = {
        {&custom, DMColorManager::ProfileCustom, &adobe, true},
        {&custom, DMColorManager::ProfileCustom, &sameLength, false},
        {&custom, DMColorManager::ProfileCustom, &srgb, false},
        {&custom, DMColorManager::ProfileCustom, nullptr, false},
        {&custom, DMColorManager::ProfileSrgb, &adobe, false},
        // A built-in manager holds its bytes, so asking without bytes does not match.
        {&builtIn, DMColorManager::ProfileSrgb, nullptr, false},
        {&builtIn, DMColorManager::ProfileSrgb, &adobe, true},
        {&builtIn, DMColorManager::ProfileAdobeRgb, nullptr, false},
        {&none, DMColorManager::ProfileNone, nullptr, true},
        {&none, DMColorManager::ProfileDisplay, nullptr, false},
    };
    // For the built-in kind, the kind and the presence of bytes decide, not their content: sRGB
    // asked with Adobe bytes matches, sRGB asked with null does not. Custom compares the content.
    // None holds no bytes, so null matches it.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].manager->matches(cases[i].kind, cases[i].bytes), cases[i].expected)
            << "case " << i;
}

TEST_F(DMColorManagerTest, DisplayProfileFallsBackToBuiltInSrgb)
{
    overrideDisplayProfileForTesting(std::nullopt);
    // With the override gone the result depends on the machine, so the test asks just for some
    // bytes and for a Display manager that holds the same ones.
    const std::vector<uint8_t> bytes = displayProfileBytes();
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(DMColorManager(DMColorManager::ProfileDisplay, nullptr).profile, bytes);
}

TEST_F(DMColorManagerTest, KindNames)
{
    const char* names[] = {"None", "Custom", "Display", "sRGB", "Adobe RGB", "Rec. 709"};
    // The index is the kind's numeric value, so the order of the table is part of the check: 0 is
    // None and 5 is Rec. 709.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_STREQ(profileKindName(kind), names[kind]);
}

// ---- converting integer images ----

namespace {

IntImage makeImage(int width, int height, int format, int depth)
{
    IntImage image(width, height, format, depth);
    const size_t samples = size_t(width) * height * image.componentCount;
    for (size_t i = 0; i < samples; ++i) {
        // 37 is odd, so the pattern passes through all 256 values before it repeats. In 16 bits, i
        // % 7 adds amounts that are not multiples of 257, so a detour through 8 bits would lose
        // them.
        const unsigned v = unsigned((i * 37 + 11) % 256);
        if (depth == IntImage::Depth8)
            image.data8()[i] = uint8_t(v);
        else
            image.data16()[i] = uint16_t(v * 257 + (i % 7));
    }
    return image;
}

bool sameSamples(const IntImage& a, const IntImage& b)
{
    // Sizes are compared first because memcmp reads a.byteCount() bytes from both images.
    return a.byteCount() == b.byteCount()
           && std::memcmp(a.data, b.data, a.byteCount()) == 0;
}

} // namespace

TEST_F(DMColorManagerTest, ManagersThatNeverConvertLeaveImagesAlone)
{
    DMColorManager none(DMColorManager::ProfileNone, nullptr);
    DMColorManager display(DMColorManager::ProfileDisplay, nullptr);
    DMColorManager custom(DMColorManager::ProfileCustom, nullptr);
    for (const DMColorManager* m : {&none, &display, &custom})
        for (int depth : {IntImage::Depth8, IntImage::Depth16})
            for (int format : {IntImage::RGB, IntImage::RGBA}) {
                const IntImage original = makeImage(7, 5, format, depth);
                IntImage image = original;
                convertToDisplayProfile(image, *m);
                EXPECT_TRUE(sameSamples(image, original));
                convertFromDisplayProfile(image, *m);
                EXPECT_TRUE(sameSamples(image, original));
            }
}

// With an sRGB display, an Adobe RGB manager's conversion is exactly Little CMS's own
// Adobe RGB to sRGB transform; the reverse direction too.
TEST_F(DMColorManagerTest, AdobeRedConvertsToSrgbAsLittleCmsGivesIt)
{
    const std::vector<uint8_t> adobe = builtInAdobeRgbProfile();
    const std::vector<uint8_t> srgb = builtInSrgbProfile();
    const std::vector<uint8_t> expected = directTransform8(adobe, srgb, {255, 0, 0});
    DMColorManager manager(DMColorManager::ProfileAdobeRgb, nullptr);
    IntImage image(1, 1, IntImage::RGB, IntImage::Depth8);
    image.data8()[0] = 255;
    image.data8()[1] = 0;
    image.data8()[2] = 0;
    convertToDisplayProfile(image, manager);
    EXPECT_EQ(image.data8()[0], expected[0]);
    EXPECT_EQ(image.data8()[1], expected[1]);
    EXPECT_EQ(image.data8()[2], expected[2]);
    // Adobe's red lies outside sRGB: it clips to full red with a little green and blue at most.
    EXPECT_EQ(expected[0], 255);

    const std::vector<uint8_t> back = directTransform8(srgb, adobe, {200, 30, 90});
    image.data8()[0] = 200;
    image.data8()[1] = 30;
    image.data8()[2] = 90;
    convertFromDisplayProfile(image, manager);
    EXPECT_EQ(image.data8()[0], back[0]);
    EXPECT_EQ(image.data8()[1], back[1]);
    EXPECT_EQ(image.data8()[2], back[2]);
}

// The save path on a wide-gamut display: Adobe RGB to the display, then display to sRGB,
// lands within one level of the direct transform.
TEST_F(DMColorManagerTest, ConversionThroughAnotherDisplay)
{
    // This has to come before the managers, which take the display profile when they are built.
    overrideDisplayProfileForTesting(builtInAdobeRgbProfile());
    DMColorManager fromAdobe(DMColorManager::ProfileAdobeRgb, nullptr);
    DMColorManager toSrgb(DMColorManager::ProfileSrgb, nullptr);
    ASSERT_TRUE(fromAdobe.valid);
    ASSERT_TRUE(toSrgb.valid);
    const std::vector<uint8_t> grid = colourGrid();
    IntImage image(int(grid.size() / 3), 1, IntImage::RGB, IntImage::Depth8);
    std::memcpy(image.data, grid.data(), grid.size());
    // The first step goes from Adobe RGB to an Adobe RGB display and should change little; the
    // second does the real conversion. Rounding to 8 bits between them is what the tolerance of
    // one level allows for.
    convertToDisplayProfile(image, fromAdobe);
    convertFromDisplayProfile(image, toSrgb);
    const std::vector<uint8_t> direct =
        directTransform8(builtInAdobeRgbProfile(), builtInSrgbProfile(), grid);
    int worst = 0;
    for (size_t i = 0; i < grid.size(); ++i)
        worst = std::max(worst, std::abs(int(image.data8()[i]) - int(direct[i])));
    EXPECT_LE(worst, 1);
}

TEST_F(DMColorManagerTest, SixteenBitImagesUseTheSixteenBitTransform)
{
    DMColorManager manager(DMColorManager::ProfileRec709, nullptr);
    IntImage image = makeImage(9, 3, IntImage::RGB, IntImage::Depth16);
    std::vector<uint16_t> expected(image.data16(), image.data16() + 9 * 3 * 3);
    // 9 x 3 = 27 pixels, or 81 samples, go through the manager's own handle in place. The image
    // must match exactly, which it could not if it were converted with 8-bit precision.
    cmsDoTransform(manager.profileToDisplay16, expected.data(), expected.data(), 27);
    convertToDisplayProfile(image, manager);
    EXPECT_EQ(std::vector<uint16_t>(image.data16(), image.data16() + 81), expected);
}

TEST_F(DMColorManagerTest, AlphaSurvivesAndColoursChange)
{
    DMColorManager manager(DMColorManager::ProfileAdobeRgb, nullptr);
    for (int depth : {IntImage::Depth8, IntImage::Depth16}) {
        SCOPED_TRACE(depth);
        const IntImage original = makeImage(11, 4, IntImage::RGBA, depth);
        IntImage image = original;
        convertToDisplayProfile(image, manager);
        bool colourChanged = false;
        for (int i = 0; i < 11 * 4; ++i) {
            for (int k = 0; k < 3; ++k) {
                const size_t s = size_t(i) * 4 + k;
                const int a = depth == 0 ? original.data8()[s] : original.data16()[s];
                const int b = depth == 0 ? image.data8()[s] : image.data16()[s];
                // One changed sample is enough, since some colours may come out as they went in.
                // In this test a depth of 0 selects the 8-bit samples.
                colourChanged = colourChanged || a != b;
            }
            const size_t alpha = size_t(i) * 4 + 3;
            if (depth == 0)
                EXPECT_EQ(image.data8()[alpha], original.data8()[alpha]);
            else
                EXPECT_EQ(image.data16()[alpha], original.data16()[alpha]);
        }
        EXPECT_TRUE(colourChanged);
        // Each pixel converts as an RGB pixel would.
        IntImage rgb(11, 4, IntImage::RGB, depth);
        // The copy without alpha is converted as plain RGB. Samples are then matched pixel by
        // pixel, four per pixel on one side and three on the other, so a slip in the RGBA stride
        // would show as a difference.
        rgb.copyFrom(original, false, false);
        convertToDisplayProfile(rgb, manager);
        for (int i = 0; i < 11 * 4; ++i)
            for (int k = 0; k < 3; ++k) {
                if (depth == 0)
                    EXPECT_EQ(image.data8()[size_t(i) * 4 + k], rgb.data8()[size_t(i) * 3 + k]);
                else
                    EXPECT_EQ(image.data16()[size_t(i) * 4 + k], rgb.data16()[size_t(i) * 3 + k]);
            }
    }
}

// A one-row image runs on the calling thread and must give what the parallel rows give.
TEST_F(DMColorManagerTest, OneRowImageEqualsParallelResult)
{
    DMColorManager manager(DMColorManager::ProfileAdobeRgb, nullptr);
    for (int format : {IntImage::RGB, IntImage::RGBA}) {
        const IntImage row = makeImage(64, 1, format, IntImage::Depth8);
        // The 50 rows are copies of the single one, so each must come out the same wherever the
        // work is split.
        IntImage tall(64, 50, format, IntImage::Depth8);
        const size_t rowBytes = row.byteCount();
        for (int y = 0; y < 50; ++y)
            std::memcpy(tall.data8() + y * rowBytes, row.data8(), rowBytes);
        IntImage single = row;
        convertToDisplayProfile(single, manager);
        convertToDisplayProfile(tall, manager);
        for (int y = 0; y < 50; ++y)
            EXPECT_EQ(std::memcmp(tall.data8() + y * rowBytes, single.data8(), rowBytes), 0) << y;
    }
}

TEST_F(DMColorManagerTest, GreyImagesAreLeftAlone)
{
    // The manager holds working transforms, so it is the grey layout and not an invalid manager
    // that keeps the samples unchanged.
    DMColorManager manager(DMColorManager::ProfileAdobeRgb, nullptr);
    const IntImage original = makeImage(5, 5, IntImage::Grey, IntImage::Depth8);
    IntImage image = original;
    convertToDisplayProfile(image, manager);
    EXPECT_TRUE(sameSamples(image, original));
}
