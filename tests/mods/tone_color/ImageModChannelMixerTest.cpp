/*
 * Checks the channel mixer through its entries and through rendered pixels. Three sliders edit the
 * weights of whichever output channel is on show, and nine stored weights, one triple per output
 * channel, keep what was set. The tests write an entry and then call parameterChanged, and that
 * call is where the mixer copies between sliders and triples. The render tests then look at the
 * resulting samples, and the last test sends a mixer through a filter file and back.
 */
#include "mods/tone_color/ImageModChannelMixer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "mods/FilterFile.h"
#include "mods/ModRegistry.h"
#include "tests/mods/tone_color/ToneTestSupport.h"

namespace {

using namespace tonetest;
using Mixer = ImageModChannelMixer;

float value(const ImageMod& mod, int index) { return mod.parameterAt(index)->asFloat()->value; }

void slide(ImageMod& mod, int index, float v)
{
    mod.parameterAt(index)->asFloat()->value = v;
    // Writing the value alone changes just the entry. This call lets the mixer copy a slider into
    // the triple on show, so leaving it out would leave the stored weights stale.
    mod.parameterChanged(index);
}

void showChannel(ImageMod& mod, int channel)
{
    mod.parameterAt(Mixer::EntryOutputChannel)->asChoice()->selectedIndex = channel;
    // The mixer reacts here by loading the chosen channel's triple into the three sliders.
    mod.parameterChanged(Mixer::EntryOutputChannel);
}

// Reads three neighbouring entries from first on, so it serves the sliders (first = EntryRed) as
// well as a stored triple. The comparison is exact because weights are copied, not computed.
void expectTriple(const ImageMod& mod, int first, float a, float b, float c, const char* what)
{
    EXPECT_EQ(value(mod, first), a) << what;
    EXPECT_EQ(value(mod, first + 1), b) << what;
    EXPECT_EQ(value(mod, first + 2), c) << what;
}

TEST(ImageModChannelMixer, EntriesInOrder)
{
    Mixer mod;
    const char* names[] = {"Red", "Green", "Blue", "Output Channel", "RedR", "GreenR", "BlueR",
                           "RedG", "GreenG", "BlueG", "RedB", "GreenB", "BlueB"};
    // Stops the test on a wrong count, since the loop below reads entries 0 to 12.
    ASSERT_EQ(mod.parameterCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_STREQ(mod.parameterAt(i)->name.c_str(), names[i]);
        // The sliders and the output choice are visible; the nine stored weights, from index 4 on,
        // are hidden.
        EXPECT_EQ(mod.parameterAt(i)->visible, i < 4) << names[i];
        EXPECT_EQ(mod.entryIndex[i], i);
    }
    // The default weights are the identity mix in percent: each output channel takes 100 of itself
    // and 0 of the others.
    expectTriple(mod, Mixer::EntryRedR, 100, 0, 0, "red");
    expectTriple(mod, Mixer::EntryRedG, 0, 100, 0, "green");
    expectTriple(mod, Mixer::EntryRedB, 0, 0, 100, "blue");
    EXPECT_EQ(mod.animators.count, 3);
}

TEST(ImageModChannelMixer, SwitchingTheOutputChannelKeepsEachTriple)
{
    Mixer mod;
    // Red is on show in a new mixer, so these two edits land in the red triple: 100, 0, 0 becomes
    // 80, 15, 0.
    slide(mod, Mixer::EntryRed, 80);
    slide(mod, Mixer::EntryGreen, 15);
    expectTriple(mod, Mixer::EntryRedR, 80, 15, 0, "edited red");

    showChannel(mod, 1);
    expectTriple(mod, Mixer::EntryRed, 0, 100, 0, "sliders show green");
    slide(mod, Mixer::EntryBlue, -20);
    expectTriple(mod, Mixer::EntryRedG, 0, 100, -20, "edited green");

    showChannel(mod, 2);
    expectTriple(mod, Mixer::EntryRed, 0, 0, 100, "sliders show blue");
    showChannel(mod, 0);
    expectTriple(mod, Mixer::EntryRed, 80, 15, 0, "sliders show red again");
    expectTriple(mod, Mixer::EntryRedR, 80, 15, 0, "red kept");
    expectTriple(mod, Mixer::EntryRedG, 0, 100, -20, "green kept");
    expectTriple(mod, Mixer::EntryRedB, 0, 0, 100, "blue untouched");

    // An index above Blue shows nothing new.
    mod.parameterAt(Mixer::EntryOutputChannel)->asChoice()->selectedIndex = 3;
    mod.parameterChanged(Mixer::EntryOutputChannel);
    expectTriple(mod, Mixer::EntryRed, 80, 15, 0, "index 3");
}

TEST(ImageModChannelMixer, AnOutputChannelBeyondBlueStoresIntoNoTriple)
{
    // A filter file can name an option the mixer does not have; its sliders then edit nothing.
    for (int index : {3, 7, -1}) {
        // A new mixer for each index, so no weight carries over from the round before.
        Mixer mod;
        mod.parameterAt(Mixer::EntryOutputChannel)->asChoice()->selectedIndex = index;
        mod.parameterChanged(Mixer::EntryOutputChannel);
        slide(mod, Mixer::EntryRed, 40);
        slide(mod, Mixer::EntryBlue, 25);
        expectTriple(mod, Mixer::EntryRedR, 100, 0, 0, "red");
        expectTriple(mod, Mixer::EntryRedG, 0, 100, 0, "green");
        expectTriple(mod, Mixer::EntryRedB, 0, 0, 100, "blue");
        // A stored weight changing meanwhile does not move the sliders either.
        slide(mod, Mixer::EntryGreenR, 10);
        // Green stays 0 on the sliders although GreenR is now 10, because with no valid channel on
        // show nothing is copied in either direction.
        expectTriple(mod, Mixer::EntryRed, 40, 0, 25, "sliders");
        expectTriple(mod, Mixer::EntryRedR, 100, 10, 0, "red weight kept");
    }
}

TEST(ImageModChannelMixer, MixesFromTheInputSamples)
{
    Mixer mod;
    // Red becomes 0 x 10 + 1 x 200 = 200. Green and blue keep their identity weights, and the
    // fourth sample passes through.
    slide(mod, Mixer::EntryRed, 0);
    slide(mod, Mixer::EntryGreen, 100);
    ByteImage image = pixels8({{10, 200, 30, 99}}, 4);
    mod.render8(image, nullptr);
    EXPECT_EQ(image.data[0], 200);
    EXPECT_EQ(image.data[1], 200);
    EXPECT_EQ(image.data[2], 30);
    EXPECT_EQ(image.data[3], 99);

    Mixer green;
    showChannel(green, 1);
    slide(green, Mixer::EntryGreen, 0);
    slide(green, Mixer::EntryBlue, 100);
    // The float path gets green from blue: 0 x 200 + 1 x 30 = 30, with red and blue unchanged.
    FloatImage f = toFloat(pixels8({{10, 200, 30}}));
    green.renderFloat(f, nullptr);
    EXPECT_EQ(f.data[0], 10.0f);
    EXPECT_EQ(f.data[1], 30.0f);
    EXPECT_EQ(f.data[2], 30.0f);
}

TEST(ImageModChannelMixer, ClampsAndMixesByTheMask)
{
    Mixer mod;
    slide(mod, Mixer::EntryGreen, 100); // red = R + G
    showChannel(mod, 2);
    slide(mod, Mixer::EntryBlue, -100); // blue = -B
    ByteImage image = pixels8({{200, 100, 50}});
    mod.render8(image, nullptr);
    // Red is 200 + 100 = 300, held to 255; blue is -50, held to 0.
    EXPECT_EQ(image.data[0], 255);
    EXPECT_EQ(image.data[2], 0);

    TestMask mask(0.5f);
    const ApplyContext context = maskContext(&mask);
    ByteImage half = pixels8({{100, 50, 50}});
    mod.render8(half, &context);
    EXPECT_EQ(half.data[0], 125); // (150 - 100) / 2 + 100
    // The limit comes before the mask: blue mixes to -50, is held to 0, and half way from 50 to 0
    // is 25. Blending the unheld -50 would give 0.
    EXPECT_EQ(half.data[2], 25);
}

TEST(ImageModChannelMixer, FilterFileWithGreenOrBlueOnShowKeepsItsWeights)
{
    char pattern[] = "/tmp/lumiyo-mixer-XXXXXX.lyf";
    // The 4 is the length of the ".lyf" suffix. The call replaces the X's in place, so pattern
    // must be a writable array.
    const int fd = ::mkstemps(pattern, 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ModRegistry registry;
    registry.addPrototype(new Mixer());
    for (int shown = 0; shown < 3; ++shown) {
        Mixer mod;
        const float triples[3][3] = {{90, 5, 5}, {-10, 120, 0}, {20, 30, 50}};
        for (int ch = 0; ch < 3; ++ch) {
            // Choose the channel before sliding, because the sliders write into the triple on show
            // at that moment.
            showChannel(mod, ch);
            for (int k = 0; k < 3; ++k)
                slide(mod, Mixer::EntryRed + k, triples[ch][k]);
        }
        // The sliders now repeat one of the triples. With green or blue on show, a reader that
        // took the sliders for red's weights would overwrite the red triple.
        showChannel(mod, shown);
        GrowArray<ImageMod*> list;
        list.push(&mod);
        ASSERT_TRUE(writeFilterFile(list, GrowString(pattern)));
        int32_t status = -1;
        GrowArray<ImageMod*> back = readFilterFile(GrowString(pattern), registry.prototypes(), &status);
        ASSERT_EQ(back.count, 1);
        for (int ch = 0; ch < 3; ++ch)
            expectTriple(*back.items[0], Mixer::EntryRedR + 3 * ch, triples[ch][0], triples[ch][1], triples[ch][2],
                         ("stored triple, shown " + std::to_string(shown)).c_str());
        expectTriple(*back.items[0], Mixer::EntryRed, triples[shown][0], triples[shown][1], triples[shown][2],
                     "sliders");
        const ByteImage input = randomByteImage(7, 3, 3, 2);
        ByteImage a(input), b(input);
        // Matching entries are not enough: the mixer read back must also render the same samples.
        mod.render8(a, nullptr);
        back.items[0]->render8(b, nullptr);
        EXPECT_TRUE(sameSamples(a, b)) << shown;
        // The mods read back are deleted by the caller; the list written above merely points at
        // the local mixer.
        delete back.items[0];
    }
    ::unlink(pattern);
}

} // namespace
