// Pinned fingerprints of Lab Curves, Dye and Selective Saturation at settings the whole-list
// fingerprints do not reach (bent curves, amounts in between, other colours), from pictures
// that include samples outside 0..255 (see PinnedRenders.h).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModLabCurves.h"
#include "mods/styles/ImageModSelectiveColor.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

// Rows stand in the order in which cases() builds its list, under the same labels, 16 on both
// sides. A label made with std::to_string carries six decimals, so 0.35f has to be spelled
// 0.350000 here. In each row the first two hashes are equal, and so are the third and fourth. A
// change meant to alter these renders needs new hashes; any other change must leave them as they
// are.
const pinned::Case kPinned[] = {
    {"Lab Curves straight", {0xa2948bb1bd960a54ull, 0xa2948bb1bd960a54ull, 0x0ea72a2a27de3d46ull, 0x0ea72a2a27de3d46ull, 0x3667e57eeff298fbull, 0xbf0eb4a8ab5da8ecull, 0x53074574aa3afa36ull, 0x2ba863d5444072fdull}},
    {"Lab Curves L", {0x62fa07f1e5c63c1full, 0x62fa07f1e5c63c1full, 0x9260b9d0aad17867ull, 0x9260b9d0aad17867ull, 0x947217592dbd541dull, 0x540a79feba2e4f45ull, 0x646bdf46801f8b0eull, 0x685063bdbeb06fc1ull}},
    {"Lab Curves a b", {0x7ce2a1fd40482180ull, 0x7ce2a1fd40482180ull, 0x8b53a26fa7a4662cull, 0x8b53a26fa7a4662cull, 0x6c8f6576a93a1bceull, 0x9dec53e710d95462ull, 0xa5671af2551185b4ull, 0x668f212b3cb24177ull}},
    {"Lab Curves all", {0x0752e32cb83ab4caull, 0x0752e32cb83ab4caull, 0x64fe8efd3b4b9ee3ull, 0x64fe8efd3b4b9ee3ull, 0xbf3b712205bc1333ull, 0xff0d6c73a8647987ull, 0x6170ece71991011aull, 0xfaf5483fb38a4772ull}},
    {"Dye v1 0.350000", {0x5961a827e94d1ca6ull, 0x5961a827e94d1ca6ull, 0xfaa968363956c79eull, 0xfaa968363956c79eull, 0xa57e7d6b4dd7a6bdull, 0x84f33f87c474242eull, 0xe1b154420937a250ull, 0x6f53c62780adfa87ull}},
    {"Dye v1 1.000000", {0xd4ce06ce0d00b62bull, 0xd4ce06ce0d00b62bull, 0x0dff8c1fd7220cbcull, 0x0dff8c1fd7220cbcull, 0x631fee95b396b3c8ull, 0x9be61a043ee699a9ull, 0x0ab05ea0d9f14405ull, 0xae1debd96d2e0da6ull}},
    {"Dye v2 0.350000", {0xeaca3480ffc7ed5dull, 0xeaca3480ffc7ed5dull, 0x166dc80ba473d63full, 0x166dc80ba473d63full, 0x38b3fef04515c0afull, 0xb24619e02a1f38faull, 0x690cfcd48aa5e511ull, 0x9865d34f57f9aeabull}},
    {"Dye v2 1.000000", {0xaba00fe0ed9c26efull, 0xaba00fe0ed9c26efull, 0x5b88135781314244ull, 0x5b88135781314244ull, 0xc42e60aa9b2b5c9cull, 0x2aae6b411b954d47ull, 0x04c038668a1a66e5ull, 0x9d88f4cf01a8f650ull}},
    {"Dye v2 grey", {0xf26d9005170a900full, 0xf26d9005170a900full, 0x58f81d5c0b96ec79ull, 0x58f81d5c0b96ec79ull, 0x4e455c64720556a2ull, 0x4f088d0c9d19efb1ull, 0x20355f4df2d89fc8ull, 0x61b73dbb98ac6d66ull}},
    {"Dye v2 black", {0x70516220524952bfull, 0x70516220524952bfull, 0x2b0f03f38c200547ull, 0x2b0f03f38c200547ull, 0xdb05694edd57ec6aull, 0x21ea6397c64c76f9ull, 0x69730a6c0ed51a8bull, 0xb526d47cd20d8457ull}},
    {"Selective Saturation 0.000000", {0xf8ed12af4a8d605eull, 0xf8ed12af4a8d605eull, 0xdf3de3dcd763919bull, 0xdf3de3dcd763919bull, 0x86ce80fb97e60594ull, 0x80aed47c215f2d0bull, 0xcd64db619c743bd8ull, 0x064bd787bf9e30acull}},
    {"Selective Saturation 0.300000", {0x4eed32a526abd3feull, 0x4eed32a526abd3feull, 0x8f27a16a48ba8106ull, 0x8f27a16a48ba8106ull, 0x46f6b7ee47c197ccull, 0xbe56d68ed54a0f2aull, 0x08841172714f7eb9ull, 0xbe58392892b0825eull}},
    {"Selective Saturation 1.500000", {0x34184155699fdb12ull, 0x34184155699fdb12ull, 0xc55d61998c00a32aull, 0xc55d61998c00a32aull, 0x4961d2e981eafa66ull, 0x287a6bff901b85ddull, 0x17b53d6eaed70817ull, 0x6f6c9288d877115eull}},
    {"Selective Saturation 2.000000", {0xf8fcf5fc774e38daull, 0xf8fcf5fc774e38daull, 0xeb3adef6b1e6fd8aull, 0xeb3adef6b1e6fd8aull, 0x7e5ffe7a055c24f5ull, 0xf6c592469bc82188ull, 0xa083dd03c8e14266ull, 0xaaf484a4fc3ed6c7ull}},
    {"Selective Saturation wide green", {0x7a5afa678e81fc3dull, 0x7a5afa678e81fc3dull, 0x3f0b9c54a5279cf0ull, 0x3f0b9c54a5279cf0ull, 0xe1e7c058e93fa58aull, 0xf818330a73dc9b16ull, 0x24359b6f0ace8d43ull, 0x7d32fde4f581a868ull}},
    {"Selective Saturation narrow", {0x928600822f0c003eull, 0x928600822f0c003eull, 0x7882ea1bbddab6d2ull, 0x7882ea1bbddab6d2ull, 0x1bc677d623ff1eafull, 0x3f10843c9252dd70ull, 0x0c037b2d06a6cab2ull, 0xfef8f38765fdb179ull}},
};

// The hash of the hues of HueOfSamplesOfEveryKindKeepsItsBits.
constexpr uint64_t kPinnedHues = 0xf2e91c3e580888ffull;

// Each entry pairs a label with a function that builds a fresh mod on every call, so no render can
// inherit state from an earlier one. Adding, renaming or reordering an entry calls for the same
// edit in kPinned.
std::vector<pinned::Made> cases()
{
    std::vector<pinned::Made> c;
    c.push_back({"Lab Curves straight", [] { return std::make_unique<ImageModLabCurves>(); }});
    // Only the first of the three curves departs from Curve(0), so a change confined to the other
    // two leaves this hash alone and shows in the a b case.
    c.push_back({"Lab Curves L", [] { return std::make_unique<ImageModLabCurves>(Curve("0 .1 .4 .6 1 .9"), Curve(0), Curve(0)); }});
    c.push_back({"Lab Curves a b", [] {
                     return std::make_unique<ImageModLabCurves>(Curve(0), Curve("0 0 .5 .7 1 1"), Curve("0 .2 .5 .4 1 .8"));
                 }});
    // The one Lab Curves case that passes a fourth argument; the others rely on its default.
    c.push_back({"Lab Curves all", [] {
                     return std::make_unique<ImageModLabCurves>(Curve("0 0 .3 .45 1 1"), Curve("0 .1 .6 .5 1 .9"),
                                                                Curve("0 0 .4 .6 1 1"), 0.5f);
                 }});
    // Version is the outer loop, which gives v1 0.35, v1 1, v2 0.35, v2 1, the order of the pinned
    // rows.
    for (int version : {1, 2})
        for (float amount : {0.35f, 1.0f})
            c.push_back({"Dye v" + std::to_string(version) + " " + std::to_string(amount), [=] {
                             // Version and amount are captured by value because the function is
                             // called after both loop variables are gone.
                             return std::make_unique<ImageModDye>(version, amount, ColorRGBA(40, 160, 220, 255));
                         }});
    // Equal components have no saturation and no defined hue, the degenerate case of taking a
    // colour's hue and saturation.
    c.push_back({"Dye v2 grey", [] { return std::make_unique<ImageModDye>(2, 0.8f, ColorRGBA(128, 128, 128, 255)); }});
    // Black goes further: its largest component is 0, so a saturation computed as a ratio to it
    // would divide by zero.
    c.push_back({"Dye v2 black", [] { return std::make_unique<ImageModDye>(2, 0.6f, ColorRGBA(0, 0, 0, 255)); }});
    // Saturation 1 is left out because it is neutral. Above 1 the factor is 1 / (2 - s): 1.5 gives
    // 2, while 2 gives about 99864, which drives most coloured samples near the hue far out of
    // range.
    for (float saturation : {0.0f, 0.3f, 1.5f, 2.0f})
        c.push_back({"Selective Saturation " + std::to_string(saturation), [=] {
                         return std::make_unique<ImageModSelectiveColor>(ColorRGBA(229, 182, 171, 255), 20.0f, saturation);
                     }});
    c.push_back({"Selective Saturation wide green", [] {
                     // The hue aimed at is 60 x (2 + (60 - 40) / 160) = 127.5 degrees, and 1.7
                     // gives a factor of 1 / 0.3, about 3.33.
                     return std::make_unique<ImageModSelectiveColor>(ColorRGBA(40, 200, 60, 255), 80.0f, 1.7f);
                 }});
    c.push_back({"Selective Saturation narrow", [] {
                     // The hue here is 60 x (4 + (20 - 30) / 200) = 237 degrees, with a small
                     // tolerance, so few pixels are affected and the edge of the range weighs
                     // more.
                     return std::make_unique<ImageModSelectiveColor>(ColorRGBA(20, 30, 220, 255), 3.0f, 0.1f);
                 }});
    return c;
}

TEST(LegacyColourFingerprints, LabCurvesDyeAndSelectiveSaturationRenderTheBitsTheyAlwaysHave)
{
    pinned::check(cases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]));
}

} // namespace

namespace {

// The hue of a colour, which Selective Saturation takes of every pixel, over samples of every
// kind: the hash of its bits is pinned.
TEST(ImageModSelectiveColor, HueOfSamplesOfEveryKindKeepsItsBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Both zeros, a denormal, infinities and NaN are here to pin how the hue's comparisons and
    // divisions treat them, not only ordinary colours.
    std::vector<float> samples = {0.0f, -0.0f, 1.0f, 255.0f, 254.99998f, -1.0f, -300.0f, 1000.0f, 1e-40f, 3e38f,
                                  -3e38f, inf, -inf, std::nanf(""), 127.5f, 0.5f};
    // Adds an even ramp from 0 to 63 x 4.03 = 253.89, making 80 samples and 80 x 80 x 80 = 512000
    // triples.
    for (int i = 0; i < 64; ++i)
        samples.push_back(float(i) * 4.03f);
    // The starting value, the order of the samples and the nesting of the loops all enter the
    // result, so changing any of them changes the hash even if every hue stays the same.
    uint64_t hash = 1469598103934665603ull;
    for (float r : samples)
        for (float g : samples)
            for (float b : samples) {
                const float hue = ColorRGBA::hueOf(r, g, b);
                // Each call continues from the previous hash and reads the float's bytes, so 0 and
                // -0, or two different NaNs, count as different hues.
                hash = pinned::fnv1a(&hue, sizeof hue, hash);
            }
    // A mismatch says only that some hue changed; finding which triple means comparing the hues
    // one by one.
    EXPECT_EQ(hash, kPinnedHues);
}

} // namespace
