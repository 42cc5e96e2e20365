// Pinned fingerprints of Hue Shift, White Point and Auto Exposure (see PinnedRenders.h): at
// every version, at their default entries, with every Float entry at its slider's top, and at
// settings in between.

#include <gtest/gtest.h>

#include "mods/ImageModVariableData.h"
#include "mods/tone_color/ImageModAutoEnhance.h"
#include "mods/tone_color/ImageModHueShift.h"
#include "mods/tone_color/ImageModWhitePoint.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

// Guards the exact output of three effects: each row pairs a case name with eight 64-bit
// fingerprints, and the single test at the end hands the rows and the case list to pinned::check.
// cases() builds no mod for the caller; it returns names with factories, which go through small
// helpers for the versions, modes and colours. A name is spelled once here and once in cases(),
// and both lists run in the same order, so a new case needs an entry in both.
const pinned::Case kPinned[] = {
    {"Hue Shift v1 default", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Hue Shift v1 maximum", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Hue Shift v2 default", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Hue Shift v2 maximum", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Hue Shift v3 default", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Hue Shift v3 maximum", {0xa4b2e26bc5848484ull, 0x468c3a80af87694full, 0x4e53a30a3472c0d1ull, 0x3900c66f98093da3ull, 0x2aae370ba0dcf63dull, 0xc51c69c7c0ceb9d5ull, 0x7d3c0150bd7b220bull, 0x35e4e91338b82f11ull}},
    {"Hue Shift v3 simple -0.4", {0x2ad443d06d9a7f87ull, 0x0167a49800364af8ull, 0xaf4c4b7bad33d67full, 0x90e1256055a625e3ull, 0xe744bb3b283d20e6ull, 0x61e9464718964109ull, 0x1588b4cf4048ce7cull, 0x3aaf094985879939ull}},
    {"Hue Shift v3 simple 0.7", {0x89126d2d86f7a641ull, 0x631e2b186874f04full, 0xa3aec02fd8f2f2dbull, 0xca4e27ab09887525ull, 0xdddc5aa1f759fe47ull, 0x9d8d486a8fe048afull, 0x6cd0a91dd4cb5c06ull, 0x75c4230eadec5b4eull}},
    {"Hue Shift v3 advanced 0.6", {0x4a1f73f1cf5d07dfull, 0xd2402be435940129ull, 0xe614346b0f5f633aull, 0x2aa0c954485f9520ull, 0xa3a6b84a9fee0120ull, 0x18a3c1234bc57c60ull, 0x46bd204fb2579aadull, 0x5d7616f668099e8aull}},
    {"Hue Shift v2 advanced 1", {0x60c897727a6b00c4ull, 0x30af30111e54177bull, 0xaa460168706cc78dull, 0xedbdade75d32635full, 0x616395df9e1b38ccull, 0x4089b605e52f5d4cull, 0x691de7e6497b5c67ull, 0x7da3e41fdc82941cull}},
    {"Hue Shift v1 advanced 0.8", {0x13584462d6558603ull, 0x15a986acb19716c7ull, 0x7a22073e8f8705f3ull, 0xc4d8f79e9baaa6e8ull, 0xadc7311b9f4b9f4full, 0x2c24dac4ec9e9673ull, 0x80cdb8c1e621797aull, 0x771422a5fc457155ull}},
    {"White Point v1 default", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x3693afccd69be112ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"White Point v1 maximum", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x3693afccd69be112ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"White Point v1 warm", {0x8c5d6ec306426749ull, 0x8c5d6ec306426749ull, 0xa4eab64d32e9f116ull, 0xa4eab64d32e9f116ull, 0x1df89820710229b2ull, 0x7c93afde929ee17aull, 0x2889fff9b69542e0ull, 0x5d2440ce2f92a799ull}},
    {"White Point v1 red", {0x06cd16af92e48e59ull, 0x06cd16af92e48e59ull, 0x587344088bce6960ull, 0x587344088bce6960ull, 0x5f23dc129fddf918ull, 0x1418b775e0d3d28bull, 0xf7b4635d0045b357ull, 0xfed2e509d74f5fd7ull}},
    {"White Point v1 dark blue", {0xe3f8e52f9f5f3f9aull, 0xe3f8e52f9f5f3f9aull, 0x6cf1d6babdd07cfbull, 0x6cf1d6babdd07cfbull, 0x0beccca13c8fb454ull, 0x7f4cc1a6f1ec1023ull, 0xfb22e3613a5348edull, 0x4b6ad32b5681fdf2ull}},
    {"Auto Exposure v1 default", {0x31c7cd94826333e0ull, 0x54e337bcdf51b257ull, 0xd531e67b516561deull, 0x4a4643fb568f0c38ull, 0x0acf56b47c7a40ebull, 0xe9ba5eee61a862acull, 0x22f3b3e97251acf5ull, 0xf8bbeb0dee453ac6ull}},
    {"Auto Exposure v1 maximum", {0xb24d1a60e01a5a02ull, 0x353a903f8ca93874ull, 0xa6fde4a43a57a458ull, 0x7473e192cafc329aull, 0xf05a18af8dd7dbe7ull, 0xb415ecb94e334a90ull, 0xe62b0deb9584d9c8ull, 0xd73a27dba383d45bull}},
    {"Auto Exposure v1 colour 0.3", {0x4d4499877552ce65ull, 0x9b8d1c5b39a90734ull, 0xf6006e8a57f15cf2ull, 0xb501f0eb175b366bull, 0x2fcffc768199e859ull, 0x8487b22b0a29cff4ull, 0x6d11ea80efe715b5ull, 0x97338124b10b106dull}},
    {"Auto Exposure v1 black and white 0.75", {0x8c7de7be09bb08b2ull, 0xcfce701590e5f0cfull, 0x9129e1a2f9d5a5bfull, 0xd122aa76449fb11full, 0xcf0ae3a196fe902full, 0x28bd85edf71ba086ull, 0xfbf6da300945b2d0ull, 0x970103021e69d1d0ull}},
    {"Auto Exposure v1 black and white 0", {0xd893cc6f7f852cfcull, 0x69b19e1a4295ba2aull, 0xc5339b731d6c0c2full, 0xcb7e3e1669f4252aull, 0x77379f0a48e66cefull, 0x978653f510cedc42ull, 0xa5b13fb4e0069764ull, 0x4d6e3a245df5364aull}},
};

// Starts from createInstance(), so the entries keep the mod's own defaults, unlike hueShiftSet(),
// which passes constructor arguments. The version is set before the entries are raised, so the
// raising works on a mod already at that version. The version matters here: the maximum rows of
// versions 1 and 2 equal their default rows, while version 3's maximum differs from its default in
// all eight values.
std::unique_ptr<ImageMod> hueShift(int version, bool maximum)
{
    std::unique_ptr<ImageMod> mod(ImageModHueShift().createInstance());
    mod->setVersion(version);
    if (maximum)
        pinned::setMaximumEntries(*mod);
    return mod;
}

// Hue Shift in its Advanced mode with a bent region, or in Simple mode at `simple`.
std::unique_ptr<ImageMod> hueShiftSet(int version, bool advanced, float amount, const char* region)
{
    auto mod = std::make_unique<ImageModHueShift>(1.0f, Curve("0 .5 .25 .5 .5 .5 .75 .5 1 .5"), 3);
    mod->setVersion(version);
    // Index 1 is Advanced and 0 is Simple. selectedIndex is written straight into the field, so
    // parameterChanged(0) is called by hand, before the entries that belong to the mode are filled
    // in.
    mod->modeEntry->asChoice()->selectedIndex = advanced ? 1 : 0;
    mod->parameterChanged(0);
    if (advanced) {
        mod->amountEntry->asFloat()->value = amount;
        // Only the Advanced branch reads `region`, so the Simple cases can pass nullptr. The
        // string lists x y pairs: "0 .2 .3 .8 .6 .5 1 .2" gives the points (0, .2), (.3, .8), (.6,
        // .5) and (1, .2). The regions used below begin and end at the same height, so the cyclic
        // curve has no jump where 1 meets 0.
        Curve curve(region);
        curve.setCyclic(true);
        mod->hueRegionEntry->asCurve()->curve = curve;
        // The update is made on the curve held by the entry, after the points and the cyclic flag
        // have been assigned to it; the local `curve` ends with this block.
        mod->hueRegionEntry->asCurve()->curve.update();
    } else {
        mod->simpleAmountEntry->asFloat()->value = amount;
    }
    return mod;
}

// In the White Point rows the first fingerprint equals the second and the third equals the fourth,
// whichever neutral colour is passed; a change that splits such a pair is a change in behaviour.
std::unique_ptr<ImageMod> whitePoint(const ColorRGBA& neutral) { return std::make_unique<ImageModWhitePoint>(neutral); }

// Method 0 gives the colour cases and 1 the black and white ones. setMaximumEntries() runs after
// the constructor, so it has the last word on the Float entries.
std::unique_ptr<ImageMod> autoExposure(float amount, int method, bool maximum = false)
{
    auto mod = std::make_unique<ImageModAutoEnhance>(amount, method);
    if (maximum)
        pinned::setMaximumEntries(*mod);
    return mod;
}

std::vector<pinned::Made> cases()
{
    std::vector<pinned::Made> c;
    // Adds six cases in table order: default then maximum for version 1, then for 2 and 3, since
    // false comes first. The lambda copies `version` and `maximum` because it is called after the
    // loops have ended; references to them would dangle.
    for (int version = 1; version <= 3; ++version)
        for (bool maximum : {false, true})
            c.push_back({"Hue Shift v" + std::to_string(version) + (maximum ? " maximum" : " default"),
                         [=] { return hueShift(version, maximum); }});
    c.push_back({"Hue Shift v3 simple -0.4", [] { return hueShiftSet(3, false, -0.4f, nullptr); }});
    c.push_back({"Hue Shift v3 simple 0.7", [] { return hueShiftSet(3, false, 0.7f, nullptr); }});
    c.push_back({"Hue Shift v3 advanced 0.6", [] { return hueShiftSet(3, true, 0.6f, "0 .5 .2 .9 .45 .1 .8 .6 1 .5"); }});
    c.push_back({"Hue Shift v2 advanced 1", [] { return hueShiftSet(2, true, 1.0f, "0 .2 .3 .8 .6 .5 1 .2"); }});
    // Shares its region with the version 3 Advanced case but not its amount, 0.8 against 0.6, so
    // the difference between the two rows is not down to the version alone.
    c.push_back({"Hue Shift v1 advanced 0.8", [] { return hueShiftSet(1, true, 0.8f, "0 .5 .2 .9 .45 .1 .8 .6 1 .5"); }});
    c.push_back({"White Point v1 default", [] { return std::unique_ptr<ImageMod>(ImageModWhitePoint().createInstance()); }});
    // Its row equals the default row value for value: raising the Float entries does not show in
    // White Point's render.
    c.push_back({"White Point v1 maximum", [] {
                     std::unique_ptr<ImageMod> mod(ImageModWhitePoint().createInstance());
                     pinned::setMaximumEntries(*mod);
                     return mod;
                 }});
    c.push_back({"White Point v1 warm", [] { return whitePoint(ColorRGBA(200, 150, 100, 255)); }});
    c.push_back({"White Point v1 red", [] { return whitePoint(ColorRGBA(255, 0, 0, 255)); }});
    c.push_back({"White Point v1 dark blue", [] { return whitePoint(ColorRGBA(30, 60, 200, 255)); }});
    c.push_back({"Auto Exposure v1 default", [] { return std::unique_ptr<ImageMod>(ImageModAutoEnhance().createInstance()); }});
    c.push_back({"Auto Exposure v1 maximum", [] { return autoExposure(0.75f, 0, true); }});
    c.push_back({"Auto Exposure v1 colour 0.3", [] { return autoExposure(0.3f, 0); }});
    c.push_back({"Auto Exposure v1 black and white 0.75", [] { return autoExposure(0.75f, 1); }});
    // Amount 0 is not the same as no effect under this method: the row differs from the 0.75 row
    // and from the rows of the default Hue Shift and White Point.
    c.push_back({"Auto Exposure v1 black and white 0", [] { return autoExposure(0.0f, 1); }});
    return c;
}

TEST(ToneColorFingerprints, HueShiftWhitePointAndAutoExposureRenderTheBitsTheyAlwaysHave)
{
    // The count comes from the array itself, 21 rows at present, so adding a row needs no second
    // edit here.
    pinned::check(cases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]));
}

} // namespace
