// Pinned fingerprints of Tone Curve (see PinnedRenders.h): at its default entries, with every
// Float entry at its slider's top, and with bent curves under every method at full and part
// strength.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mods/tone_color/ImageModToneCurve.h"
#include "tests/mods/tone_color/PinnedRenders.h"

namespace {

// Pins the exact output of Tone Curve for 19 settings. Sixteen come from a grid in cases(), two
// bent curves by four methods by two strengths, and their names are put together from the same
// values that build the mods. The other three, the default, the maximum and a lifted curve, are
// listed by hand. The table repeats the names in the order cases() produces them, so changing a
// curve string, a method label or a strength there changes a name here as well.
const pinned::Case kPinned[] = {
    {"Tone Curve v1 default", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Tone Curve v1 maximum", {0x401ed38ac085519eull, 0x401ed38ac085519eull, 0x39423188b72d4f00ull, 0x39423188b72d4f00ull, 0xb570ef424d3030f1ull, 0x62b5376009bbe625ull, 0x529a80500e5d5aefull, 0x9a7cb0da4f3102caull}},
    {"Tone Curve RGB 0 0 .25 .35 .75 .7 1 1 1.000000", {0x67774cbb983298e7ull, 0xf122a51c64130b24ull, 0xc29deaa44ec26ab7ull, 0x9c192cb08fcad196ull, 0xbfccda58b068add9ull, 0xce560398d7b3a337ull, 0x9740132ac8f9a88eull, 0xc7880120c0d2bba1ull}},
    {"Tone Curve RGB 0 0 .25 .35 .75 .7 1 1 0.370000", {0xe504f94343b74cf1ull, 0xf32979b26883607aull, 0x8d5a9bf09369099dull, 0xae45b45b103663a3ull, 0x577daf8368761409ull, 0xcb1a77d457e8d62bull, 0x34a61d8653490ac0ull, 0x42c21453e0804705ull}},
    {"Tone Curve Luminance 0 0 .25 .35 .75 .7 1 1 1.000000", {0x3f4664f6345a5204ull, 0xd893da2b5bba6e65ull, 0x96eb50eb0c2a5ffeull, 0x877f5ebe0840f0aeull, 0x58b145a765784d5eull, 0x2142106929aff0beull, 0xee2e47cdda436a4eull, 0x2d47114133fd4e58ull}},
    {"Tone Curve Luminance 0 0 .25 .35 .75 .7 1 1 0.370000", {0xe88d854f088d01ccull, 0x017adaf7834b3ee2ull, 0x063cd2a269e35668ull, 0x33d8f864c88ae48full, 0x0be0d73d98d86fc8ull, 0xd1670324c0c0a5a1ull, 0x169b8bcb3e1c213eull, 0xb24c2efeca2a14caull}},
    {"Tone Curve Value 0 0 .25 .35 .75 .7 1 1 1.000000", {0xf24ad5b03e793842ull, 0x83dc298fecfaa0c1ull, 0xed36663ac6fc4b34ull, 0x013b8c65fc952135ull, 0x31817ddae77eb270ull, 0x26c10bc88f6900adull, 0xf6774fb449c1e681ull, 0x585b319c1af3b9d3ull}},
    {"Tone Curve Value 0 0 .25 .35 .75 .7 1 1 0.370000", {0xc9ae33018632775eull, 0xa734627302ea27c2ull, 0x6a96c88e425e2824ull, 0x33f623f9b2d511ceull, 0x618546714cdea34eull, 0x4325fc65e3721434ull, 0xd69a947dd98b2f96ull, 0xf62689247b7bea13ull}},
    {"Tone Curve Lightness 0 0 .25 .35 .75 .7 1 1 1.000000", {0x1ee78cb73450b1fdull, 0x44acb1b669d1c8c3ull, 0xae850943f3748652ull, 0x4723553da2d97fbeull, 0x0b2fd78031d749bfull, 0x8be025716bbd6f10ull, 0x7c168d138d9fbb4eull, 0x25f63c6ccc0ff3ecull}},
    {"Tone Curve Lightness 0 0 .25 .35 .75 .7 1 1 0.370000", {0xb9a39ff7b5b15492ull, 0x829b3faf1f3002d6ull, 0x5ac32ff6b5100b20ull, 0xcc654f816c0d2b9eull, 0x08649d77ac969a8full, 0x90d2c6827830a1bdull, 0x656c153978ad5f57ull, 0xc4af593e11c3645dull}},
    {"Tone Curve RGB 0 1 .4 .2 1 0 1.000000", {0x04b63e53deca8225ull, 0x90d518903d105ebdull, 0x836457f6c30ab288ull, 0x72341a66554b9fbeull, 0xcf98dfc88e8035d0ull, 0x1ac62a0187a61a2bull, 0x12ef37dab09094f3ull, 0x862dba654c1af45aull}},
    {"Tone Curve RGB 0 1 .4 .2 1 0 0.370000", {0x6f00a1328e4bbf0dull, 0xcabde42b70198e71ull, 0xa44dce8e2e4b32a3ull, 0x58ceb1c36bed5299ull, 0x5622bb967b3c6e51ull, 0x65e5d7cdd83f964dull, 0x1a044e0ec5dcd063ull, 0xcd69acf24a578bb3ull}},
    {"Tone Curve Luminance 0 1 .4 .2 1 0 1.000000", {0xbba269d37b88d20eull, 0x2ec5133aa1c9baf9ull, 0x118f55ad72252edcull, 0xd132c275713c2476ull, 0x5c5867f5155c461bull, 0x61a78392e16ac888ull, 0x78c31b7212dd27e5ull, 0x213a4a8067e90696ull}},
    {"Tone Curve Luminance 0 1 .4 .2 1 0 0.370000", {0x88c41681bbcf19e9ull, 0x72ca8914d299e325ull, 0x4e953172e6c07981ull, 0x6d3a3b1c884d8d00ull, 0x8d3fef3e30b0fcbdull, 0x54c57620cbc8f82eull, 0xc70e865208ceb98dull, 0x63474cd641afa20aull}},
    {"Tone Curve Value 0 1 .4 .2 1 0 1.000000", {0x5f427673716af055ull, 0x09c8bc21b28ad2c6ull, 0x71ef4de06faf7a96ull, 0x50e0de51e975d529ull, 0x173d27cf68ae853aull, 0x801389c686410b70ull, 0xce6867b4c303aa2full, 0xcf979811471b19e8ull}},
    {"Tone Curve Value 0 1 .4 .2 1 0 0.370000", {0x54488a50deff1d65ull, 0x521ce01e7707f539ull, 0xf4a70f67054b849full, 0xb7a6cc9ea532e07eull, 0x1c9d93abd9a003aaull, 0xb9ed5cea1b2d1df6ull, 0x0a8d6d77abb5f189ull, 0x6666c232fcbd76a5ull}},
    {"Tone Curve Lightness 0 1 .4 .2 1 0 1.000000", {0xa95770ebb8fab096ull, 0x66cf2cd571b6be59ull, 0x865f523fe738aa8cull, 0xc0e6104658c94863ull, 0x7db1fe8d46d4270bull, 0xc49d416329c3e0b4ull, 0x7d34a2225da9ae55ull, 0x483a64da0fbf82b3ull}},
    {"Tone Curve Lightness 0 1 .4 .2 1 0 0.370000", {0xf819122cf018d323ull, 0x0b282b2afd892149ull, 0x7454d84a6673fc20ull, 0xa76f1b329e4c740cull, 0x9ae0263c4834fbd8ull, 0xa0c3078d07b80f16ull, 0x0e31bf6382cab24dull, 0x9f61c77f3624b28full}},
    {"Tone Curve RGB lifted 0.6", {0xd4516b3ed3297786ull, 0x8583d98d487c7ac1ull, 0x184522ce7bd2b8d9ull, 0x0573b0b8c77e9f36ull, 0xd98e9cf8bfb55255ull, 0x782ef7717c901ebaull, 0x4eef488276e8e6e3ull, 0xa0e395ce97955989ull}},
};

// Returns recipes, not finished mods: each entry holds a name and a lambda that builds a new mod
// when it is called, so no case can inherit state from another.
std::vector<pinned::Made> cases()
{
    std::vector<pinned::Made> c;
    // This row and the maximum row below hold the same eight values: with the curve the mod starts
    // with, raising the Float entries leaves the render as it is.
    c.push_back({"Tone Curve v1 default", [] { return std::unique_ptr<ImageMod>(ImageModToneCurve().createInstance()); }});
    c.push_back({"Tone Curve v1 maximum", [] {
                     std::unique_ptr<ImageMod> mod(ImageModToneCurve().createInstance());
                     pinned::setMaximumEntries(*mod);
                     return mod;
                 }});
    // The position in this array is the method number given to the constructor: RGB 0, Luminance
    // 1, Value 2, Lightness 3. Reordering the labels would pair a name with another method's
    // fingerprints.
    const char* methods[] = {"RGB", "Luminance", "Value", "Lightness"};
    // The first curve bends gently, taking .25 up to .35 and .75 down to .7 with the ends fixed;
    // the second falls from 1 to 0 and so swaps dark and light. Strength is the innermost loop,
    // which puts each method's 1.0 row just before its 0.37 row. std::to_string prints six
    // decimals, hence 1.000000 and 0.370000 in the names. The lambda copies the `curve` pointer,
    // which stays valid after cases() returns because string literals live as long as the program.
    for (const char* curve : {"0 0 .25 .35 .75 .7 1 1", "0 1 .4 .2 1 0"})
        for (int method = 0; method < 4; ++method)
            for (float amount : {1.0f, 0.37f})
                c.push_back({std::string("Tone Curve ") + methods[method] + " " + curve + " " + std::to_string(amount),
                             [=] { return std::make_unique<ImageModToneCurve>(amount, Curve(curve), method); }});
    // Here neither end of the curve stays in its corner: it starts at .1 and stops at .95, so
    // black and white inputs are moved too, which the first grid curve leaves in place.
    c.push_back({"Tone Curve RGB lifted 0.6", [] { return std::make_unique<ImageModToneCurve>(0.6f, Curve("0 .1 .5 .9 1 .95"), 0); }});
    return c;
}

// Samples that are not numbers count as one NaN (see PinnedRenders.h): the Luminance method
// passes them on.
TEST(ToneCurveFingerprints, EveryMethodRendersTheBitsItAlwaysHas)
{
    // A NaN can be stored with many different bit patterns, so without the last argument two
    // renders that agree in every number could still give different fingerprints.
    pinned::check(cases(), kPinned, sizeof(kPinned) / sizeof(kPinned[0]), true);
}

} // namespace
