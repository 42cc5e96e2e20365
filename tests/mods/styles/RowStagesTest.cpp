// Color Correction, Split Tone, Dye, Shadows and Highlights as the looks run them: their
// prepared rows, run over blocks of rows of any size in any order, give the bits of the
// effect's render of the whole image.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mods/ImageModVariableData.h"
#include "mods/ModParameter.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/tone_color/ColorMethods.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "mods/tone_color/StageRows.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

// Checks that cutting an effect's work into blocks of rows does not change its result. A list of
// named factories supplies the effects at various settings, and the test renders each at three
// channel counts and on three kinds of picture. For every combination a helper renders the whole
// image once, prepares rows once, runs them block by block on a second copy and compares the two
// copies. Factories are kept instead of effects so that each channel count starts from a new
// object.
struct RowCase {
    std::string what;
    std::function<std::unique_ptr<ImageMod>()> make;
};

// The number of Split Tone cases follows ColorMethodCount, so a method added to that enumeration
// is tested without a change here.
std::vector<RowCase> rowCases()
{
    // These colours are locals, and the factories that use them capture copies, because the
    // factories outlive this function.
    const ColorRGBA warm(96.97183f, 60.338024f, 0.0f, 255.0f), cream(255.0f, 250.8264f, 209.75806f, 255.0f),
        cool(209.75806f, 234.46584f, 255.0f, 255.0f), grey(70, 70, 70, 255);
    std::vector<RowCase> c;
    c.push_back({"Color Correction", [=] { return std::make_unique<ImageModColorCorrector>(1.0f, warm, cream, cool); }});
    c.push_back({"Color Correction 0.3", [=] {
                     return std::make_unique<ImageModColorCorrector>(0.3f, ColorRGBA(0, 0, 255, 255), ColorRGBA(255, 0, 0, 255),
                                                                     ColorRGBA(0, 255, 0, 255));
                 }});
    // Grey has three equal channels, so the effect is given colours without a hue, a case the
    // tinted settings do not reach.
    c.push_back({"Color Correction grey", [=] { return std::make_unique<ImageModColorCorrector>(1.0f, grey, grey, grey); }});
    c.push_back({"Split Tone", [] { return std::make_unique<ImageModSplitTone>(); }});
    c.push_back({"Split Tone 0.389", [] {
                     return std::make_unique<ImageModSplitTone>(0.389f, ColorRGBA(130.8261f, 2.180433f, 32.38427f, 255.0f),
                                                                ColorRGBA(4.249996f, 255.0f, 130.71521f, 255.0f));
                 }});
    for (int method = 0; method < ColorMethodCount; ++method)
        c.push_back({"Split Tone method " + std::to_string(method), [=] {
                         auto mod = std::make_unique<ImageModSplitTone>(0.6f, ColorRGBA(200, 10, 90, 255), ColorRGBA(30, 250, 160, 255));
                         // The method is set on the finished object through its choice entry,
                         // since the constructor call above takes only the amount and the two
                         // colours.
                         mod->colorMethodEntry->asChoice()->selectedIndex = method;
                         return mod;
                     }});
    for (const int version : {1, 2}) {
        const std::string v = " v" + std::to_string(version);
        c.push_back({"Dye" + v, [=] { return std::make_unique<ImageModDye>(version, 1.0f, ColorRGBA(255.0f, 212.925f, 178.5f, 255.0f)); }});
        c.push_back({"Dye 0.4" + v, [=] { return std::make_unique<ImageModDye>(version, 0.4f, ColorRGBA(40, 160, 220, 255)); }});
        c.push_back({"Dye grey" + v, [=] { return std::make_unique<ImageModDye>(version, 0.8f, grey); }});
        // Two versions, three amounts and two effects give twelve cases from this loop; the
        // amounts lie on both sides of 1.
        for (const float a : {0.3f, 1.7f, 2.0f}) {
            c.push_back({"Shadows " + std::to_string(a) + v, [=] { return std::make_unique<ImageModShadows>(a, version); }});
            c.push_back({"Highlights " + std::to_string(a) + v,
                         [=] { return std::make_unique<ImageModHighlights>(a, 0.0f, version); }});
        }
    }
    return c;
}

// Blocks of awkward sizes, run from the last to the first; the rows are prepared for a blank
// image of the same shape, since preparing reads no sample.
template <typename T>
void expectBlocksGiveTheWholeRender(ImageMod& mod, const ImageBuffer<T>& source, const std::string& what)
{
    ImageBuffer<T> whole(source);
    // The choice is made at compile time because the two render calls take different buffer types;
    // an ordinary if would have to compile both for each T.
    if constexpr (std::is_same_v<T, uint8_t>)
        mod.render8(whole, nullptr);
    else
        mod.renderFloat(whole, nullptr);
    const RowStage* stage = dynamic_cast<const RowStage*>(&mod);
    // A failed assertion returns from this helper only, before the pointer is used, and the test
    // goes on with its next picture.
    ASSERT_TRUE(stage && stage->rendersAsRows()) << what;
    const ImageBuffer<T> blank(source.width, source.height, source.fPixelWidth);
    // The rows are prepared once and shared by all the blocks, so anything one block leaves behind
    // in them that affects a later block shows up in the comparison.
    const std::unique_ptr<StageRows<T>> rows = stage->prepareRows(blank, nullptr);
    ImageBuffer<T> blocks(source);
    // Null rows stand for a render that changes nothing. That is accepted only if the whole render
    // also left the source as it was, and there are then no blocks to run.
    if (!rows) {
        EXPECT_TRUE(tonetest::sameSamples(whole, source)) << what << ": no rows, yet the render changes the image";
        return;
    }
    static const int kSizes[] = {1, 2, 3, 5, 7, 11, 13};
    std::vector<std::pair<int, int>> ranges;
    // For the height of 61 used below, the sizes add up to 42 in the first round, then 1, 2, 3, 5
    // and 7 reach row 60, and the eleven that follows is cut to the single row 60. That makes 13
    // blocks, which cover each row exactly once.
    for (int first = 0, k = 0; first < source.height; ++k) {
        const int last = std::min(source.height, first + kSizes[k % 7]);
        ranges.emplace_back(first, last);
        first = last;
    }
    // Starting from the bottom means no block can depend on the rows above it having been done
    // first.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        rows->run(blocks, range->first, range->second);
    EXPECT_TRUE(tonetest::sameSamples(blocks, whole)) << what;
}

TEST(RowStages, BlocksOfRowsInAnyOrderGiveTheBitsOfTheWholeRender)
{
    for (const RowCase& c : rowCases())
        for (const int channels : {1, 3, 4}) {
            // One object renders all three pictures of a channel count, so the float renders run
            // on an effect that has already rendered 8-bit samples.
            std::unique_ptr<ImageMod> mod = c.make();
            const std::string what = c.what + ", " + std::to_string(channels) + " channels";
            // The seed depends on the channel count (6, 8 and 9 for 1, 3 and 4 channels), so the
            // bytes are repeatable from run to run.
            const ByteImage bytes = tonetest::randomByteImage(37, 61, channels, 5u + uint32_t(channels));
            expectBlocksGiveTheWholeRender(*mod, bytes, what + ", 8-bit");
            expectBlocksGiveTheWholeRender(*mod, tonetest::toFloat(bytes), what + ", float levels");
            expectBlocksGiveTheWholeRender(*mod, tonetest::awkwardSampleImage(37, 61, channels), what + ", float");
        }
}

} // namespace
