// Pinned fingerprints of Luminance Curve and of Mono's grey pass at settings the whole-list
// fingerprints do not reach (Luminance Curve's defaults and top entries leave the picture
// alone): bent curves that lift and lower, amounts in between, other Remix values, from
// pictures that include samples outside 0..255 (see PinnedRenders.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mods/Curve.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModMono.h"
#include "tests/mods/styles/LegacyTestSupport.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

// Renders Luminance Curve and version 2 of Mono at fixed settings and compares the results with
// hashes stored here. The generator below builds thirteen named factories, and each name is
// spelled exactly like a row of this table, in the same order. The single test hands both to the
// shared checker once per lane width, so one set of numbers has to hold for both. Each row carries
// eight hashes; in every row the first equals the second and the third equals the fourth. Changing
// a setting below changes its label, so the row here must change with it.
const pinned::Case kPinned[] = {
    {"Luminance Curve 0 0 .5 .8 1 1 at 1.000000", {0x49a5194fd96343f3ull, 0x49a5194fd96343f3ull, 0x2ad38acc2bfd0fb7ull, 0x2ad38acc2bfd0fb7ull, 0x0e863f041bdefa81ull, 0xce70a6036a7c08daull, 0xbd2b38fcc7ab629cull, 0xfaaf1f6c06a41932ull}},
    {"Luminance Curve 0 0 .5 .8 1 1 at 0.450000", {0x6ffcea8c559b8c08ull, 0x6ffcea8c559b8c08ull, 0xaf266b82794f5047ull, 0xaf266b82794f5047ull, 0x4fdd2c9f941a241full, 0xe5d84e6e5cae92b1ull, 0xebd62b428e2f9182ull, 0xe29eecca041ba2ddull}},
    {"Luminance Curve 0 .2 .3 .1 .7 .9 1 .6 at 1.000000", {0x089faa5a3ef10d82ull, 0x089faa5a3ef10d82ull, 0xf285700bfe92a7ddull, 0xf285700bfe92a7ddull, 0x836e3f31909bd7fcull, 0x295c4e1aa2dc0405ull, 0xb3de780832bd7996ull, 0xb57813ea26ce7af5ull}},
    {"Luminance Curve 0 .2 .3 .1 .7 .9 1 .6 at 0.450000", {0x2ca4409c1c3c53bcull, 0x2ca4409c1c3c53bcull, 0x05a75774b762c7abull, 0x05a75774b762c7abull, 0x94fad279f234ed24ull, 0x672c61d4a0a91581ull, 0x827febf3c17ea053ull, 0xd4fb61053a491b21ull}},
    {"Luminance Curve 0 1 1 0 at 1.000000", {0xbe42bd7dbd29b622ull, 0xbe42bd7dbd29b622ull, 0x874054e620c55fc7ull, 0x874054e620c55fc7ull, 0x183e7b4251909ba5ull, 0x72ff92f877d8ac37ull, 0x4e069a34c0d013fdull, 0xb1333b9eb1b8fa98ull}},
    {"Luminance Curve 0 1 1 0 at 0.450000", {0xe44166c3e10f73d1ull, 0xe44166c3e10f73d1ull, 0x6d2bb2b5ba6479a7ull, 0x6d2bb2b5ba6479a7ull, 0x495a84148331e3f3ull, 0x1cb50967b83065c7ull, 0x1abbbe47392b24f7ull, 0x30e4c773749d5641ull}},
    {"Luminance Curve flat", {0xae022344672313eaull, 0xae022344672313eaull, 0x13daaa80c3255a53ull, 0x13daaa80c3255a53ull, 0x34fab2257ff66cfbull, 0x7ebfada66b902609ull, 0x4bf6cb153cb0d305ull, 0x379dcb219ce6b983ull}},
    {"Mono v2 1.000000 7.000000", {0x722e21f81ec40664ull, 0x722e21f81ec40664ull, 0xf88f28a967aac861ull, 0xf88f28a967aac861ull, 0xdd706586068c090cull, 0x38a38d8096ff57a7ull, 0x290186bfeab3723aull, 0xda4a8a89c70b4458ull}},
    {"Mono v2 1.000000 42.500000", {0xa4684516c767fb5eull, 0xa4684516c767fb5eull, 0xd460422c006688b5ull, 0xd460422c006688b5ull, 0x792deade902746afull, 0x5a899775e8f71d0aull, 0x04323dc73ef88276ull, 0x15365c50152442b1ull}},
    {"Mono v2 1.000000 91.000000", {0xc760dcb84e10fc4cull, 0xc760dcb84e10fc4cull, 0x9cfb76482e2e4ebbull, 0x9cfb76482e2e4ebbull, 0x576915ec17afc82eull, 0x75e6220d87d4df51ull, 0xe2e3c726fed37bc1ull, 0x7b203389a41cdf3cull}},
    {"Mono v2 0.300000 7.000000", {0x9e8fb02ec6fd88a7ull, 0x9e8fb02ec6fd88a7ull, 0x387f23e49ae0df17ull, 0x387f23e49ae0df17ull, 0x937708fe600b0d6aull, 0x329683ccca5490ceull, 0x1828af000eff1a5dull, 0x61bc2b5eb0c417a6ull}},
    {"Mono v2 0.300000 42.500000", {0x6d56648cd885fb98ull, 0x6d56648cd885fb98ull, 0xf4fb8dd40925f26aull, 0xf4fb8dd40925f26aull, 0xab7dc5fffea8400dull, 0x139c13b73c5c673dull, 0xcc840beb7847ddbfull, 0x40439fbd93a7174eull}},
    {"Mono v2 0.300000 91.000000", {0x696ea0e5880552faull, 0x696ea0e5880552faull, 0xdf8def31b3598d35ull, 0xdf8def31b3598d35ull, 0xcce4475277d45526ull, 0x8b2977e93f0095b4ull, 0xdfb2fbf54f13fe8eull, 0xb76e71fe65d2c5c4ull}},
};

// Only labels and factories are built here; no effect exists until a factory is called. Three
// curves at two amounts, one flat curve and two amounts at three Remix values make 6 + 1 + 6 = 13
// cases.
std::vector<pinned::Made> cases()
{
    std::vector<pinned::Made> c;
    // Read as x y pairs, the first curve lifts the middle (.5 to .8), the second dips to .1 and
    // then peaks at .9, and the third runs from 1 down to 0, which inverts.
    const char* const curves[] = {"0 0 .5 .8 1 1", "0 .2 .3 .1 .7 .9 1 .6", "0 1 1 0"};
    // The curve text goes into the label as written, and std::to_string adds six decimals, so
    // 0.45f gives "at 0.450000" as in the table.
    for (const char* curve : curves)
        for (const float amount : {1.0f, 0.45f})
            c.push_back({std::string("Luminance Curve ") + curve + " at " + std::to_string(amount), [=] {
                             // The capture by value matters: the factory runs after both loops
                             // have ended. The copied pointer stays good because it points at a
                             // string literal.
                             return std::make_unique<ImageModLuminanceCurve>(amount, Curve(curve));
                         }});
    // A flat curve: every pixel's target is the same luma.
    c.push_back(
        {"Luminance Curve flat", [] { return std::make_unique<ImageModLuminanceCurve>(0.8f, Curve("0 .5 1 .5")); }});
    // Amount is the outer loop, so the rows run 1.0 with 7, 42.5 and 91, then 0.3 with the same
    // three. The 2 passed to the constructor is the "v2" of the label.
    for (const float amount : {1.0f, 0.3f})
        for (const float remix : {7.0f, 42.5f, 91.0f})
            c.push_back({"Mono v2 " + std::to_string(amount) + " " + std::to_string(remix),
                         [=] { return std::make_unique<ImageModMono>(amount, remix, 2); }});
    return c;
}

// On the rows' eight-lane (AVX2) builds and on their four-lane forms alike.
TEST(LumaFingerprints, LuminanceCurveAndMonoRenderTheBitsTheyAlwaysHave)
{
    // The trace adds the lane form to any failure message, since the case labels are the same in
    // both runs.
    legacytest::onBothLaneWidths([](const std::string& lanes) {
        SCOPED_TRACE(lanes);
        // The table reaches the checker as a bare pointer, so its length, 13, is worked out here
        // and follows when rows are added.
        pinned::check(cases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]), true);
    });
}

} // namespace
