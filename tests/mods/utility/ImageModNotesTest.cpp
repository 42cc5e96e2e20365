/*
 * Checks that ImageModNotes carries a text and leaves pictures alone. The text goes into the
 * button entry, and parameterChanged(0) brings it to the entry's tooltip; clones and mods read
 * from a file must show it without that call being made by the test. The last test renders the
 * same input with and without the mod in a pipeline and compares the samples exactly.
 */
#include "mods/utility/ImageModNotes.h"

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/ProcessingPipeline.h"
#include "mods/ModRegistry.h"
#include "mods/tone_color/ImageModExposure.h"
#include "tests/support/FilterRoundTrip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The text must be stored before the notice, since the tooltip is taken over in parameterChanged.
void setNotes(ImageModNotes& mod, const char* text)
{
    mod.editEntry->asButton()->storedText = GrowString(text);
    mod.parameterChanged(0);
}

TEST(ImageModNotes, TheToolTipShowsTheNotes)
{
    ImageModNotes mod;
    EXPECT_EQ(mod.name, GrowString("Notes"));
    EXPECT_EQ(mod.stage(), StageOutput);
    EXPECT_EQ(mod.editEntry->controlStyle, 12);
    EXPECT_EQ(mod.editEntry->tooltip, GrowString("Notes"));
    setNotes(mod, "Shot at dusk\nkeep the blue");
    EXPECT_EQ(mod.editEntry->tooltip, GrowString("Shot at dusk\nkeep the blue"));

    std::unique_ptr<ImageMod> copy(mod.clone());
    auto& clone = static_cast<ImageModNotes&>(*copy);
    EXPECT_EQ(clone.editEntry->tooltip, GrowString("Shot at dusk\nkeep the blue"));
    // Changing the clone must leave the first mod's tooltip as it was, so the two may not share
    // one entry.
    setNotes(clone, "the clone's own");
    EXPECT_EQ(clone.editEntry->tooltip, GrowString("the clone's own"));
    EXPECT_EQ(mod.editEntry->tooltip, GrowString("Shot at dusk\nkeep the blue"));
}

// The test never calls parameterChanged on the mod it reads, so the tooltip has to be filled in on
// the way through reading.
TEST(ImageModNotes, ATileReadFromAFileShowsItsNotesAtOnce)
{
    testsupport::TempFolder folder;
    ImageModNotes mod;
    setNotes(mod, "from the file");
    const std::string path = folder / "notes.lyf";
    // Stops the test here on failure, as there would be nothing to read back.
    ASSERT_TRUE(testsupport::writeOneMod(mod, path));
    ModRegistry registry;
    registry.addPrototype(new ImageModNotes());
    const std::unique_ptr<ImageMod> owned = testsupport::readOneMod(path, registry.prototypes());
    ASSERT_TRUE(owned);
    const auto& back = static_cast<const ImageModNotes&>(*owned);
    EXPECT_EQ(back.editEntry->asButton()->storedText, GrowString("from the file"));
    EXPECT_EQ(back.editEntry->tooltip, GrowString("from the file"));
    EXPECT_TRUE(back.equals(mod));
}

TEST(ImageModNotes, AStackRendersTheSameWithAndWithoutNotes)
{
    FloatImage input(17, 9, 4);
    // 41 is odd, so the samples run through all 256 byte values before they repeat: 0, 41, 82, up
    // to 246, then 31.
    for (size_t k = 0; k < input.sampleCount(); ++k)
        input.data[k] = float((k * 41) % 256);
    auto render = [&](bool withNotes) {
        // The list holds plain pointers to these locals. They are declared before the pipeline and
        // so are destroyed after it.
        ImageModExposure exposure(1.4f);
        ImageModNotes notes;
        GrowArray<ImageMod*> list;
        list.push(&exposure);
        if (withNotes)
            list.push(&notes);
        ProcessingPipeline pipeline(false);
        // Each render gets its own copy of the input, so the second run starts from the same
        // samples as the first.
        FloatImage in(input), out;
        pipeline.renderLock.lock();
        pipeline.render(list, &in, &out);
        return std::vector<float>(out.data, out.data + out.sampleCount());
    };
    EXPECT_EQ(render(true), render(false));
    ImageModNotes notes;
    ByteImage bytes(5, 4, 3);
    // The cast wraps modulo 256: sample 20 is 260 and is stored as 4.
    for (size_t k = 0; k < bytes.sampleCount(); ++k)
        bytes.data[k] = uint8_t(k * 13);
    const ByteImage before(bytes);
    notes.render8(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes.data, bytes.data + bytes.sampleCount()),
              std::vector<uint8_t>(before.data, before.data + before.sampleCount()));
}

} // namespace
