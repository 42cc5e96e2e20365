// Multi-preset export items: names beside the chosen file, the mods each output gets,
// and the jobs they become.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/PresetExportItem.h"
#include "desktop_only/ProcessingQueue.h"
#include "media/MediaInfo.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"

namespace {

// Checks how one chosen file name and several presets turn into export items, and how those items
// become queued jobs. Mods here carry nothing but a name, so the list each output gets can be
// compared as strings in order. presetExportItems works out paths and mod lists first, and
// queuePresetExports then adds the photo, quality and media info. The helpers build presets and
// lists from short literals to keep the cases readable.
class NamedMod : public ImageMod {
public:
    explicit NamedMod(const char* name) : ImageMod(GrowString(name), GrowString("")) {}
    ImageMod* createInstance() const override { return new NamedMod(name.c_str()); }
};

// The children are allocated here and handed over to the compound as raw pointers. The caller owns
// the compound.
std::unique_ptr<ImageModCompound> preset(const char* name, std::initializer_list<const char*> children)
{
    auto compound = std::make_unique<ImageModCompound>(GrowString(name));
    for (const char* child : children)
        compound->children.push(new NamedMod(child));
    return compound;
}

std::vector<std::string> modNames(const GrowArray<ImageMod*>& mods)
{
    std::vector<std::string> names;
    for (int i = 0; i < mods.count; ++i)
        names.push_back(mods[i]->name.c_str());
    return names;
}

GrowArray<ImageMod*> list(std::initializer_list<ImageMod*> mods)
{
    GrowArray<ImageMod*> out;
    for (ImageMod* mod : mods)
        out.push(mod);
    return out;
}

TEST(PresetExportItemTest, WarmAndFadeBesideTheChosenFileWithThePinnedTiles)
{
    auto warm = preset("Warm", {"Warmth"});
    auto fade = preset("Fade", {"Lift", "Dim"});
    NamedMod crop("Crop"), pinned("Pinned Tile"), loose("Loose Tile");
    // Of the two tray tiles only this one is pinned, so the loose one must be missing from both
    // outputs.
    pinned.pinned = true;
    const GrowArray<PresetExportItem> items =
        presetExportItems(GrowString("/photos/out/pic.jpg"), list({warm.get(), fade.get()}), list({&crop}),
                          list({&loose, &pinned}), 1200, 800);
    ASSERT_EQ(items.count, 2);
    EXPECT_STREQ(items[0].outputPath.c_str(), "/photos/out/pic - Warm.jpg");
    EXPECT_STREQ(items[1].outputPath.c_str(), "/photos/out/pic - Fade.jpg");
    // The order is the crop, then the pinned tiles, then the preset. The preset appears as its
    // children and not as one compound, so Fade adds Lift and Dim.
    EXPECT_EQ(modNames(items[0].mods), (std::vector<std::string>{"Crop", "Pinned Tile", "Warmth"}));
    EXPECT_EQ(modNames(items[1].mods), (std::vector<std::string>{"Crop", "Pinned Tile", "Lift", "Dim"}));
    EXPECT_EQ(items[1].width, 1200);
    EXPECT_EQ(items[1].height, 800);

    // Queued on one copy of the photo that only the last job owns.
    ProcessingQueue queue;
    FloatImage photo(12, 8, 3);
    MediaInfo info;
    info.bitsPerSample = 16;
    queuePresetExports(queue, items, photo, 77, info);
    // Taken after queuePresetExports has returned and held to the end of the test while the jobs
    // are read. It is declared after the queue, so it is released before the queue is destroyed.
    std::lock_guard<std::mutex> lock(queue.jobListLock);
    ASSERT_EQ(queue.jobs.count, 2);
    EXPECT_STREQ(queue.jobs[0].outputPath.c_str(), "/photos/out/pic - Warm.jpg");
    EXPECT_STREQ(queue.jobs[1].outputPath.c_str(), "/photos/out/pic - Fade.jpg");
    // Both jobs point at one shared copy of the photo. Only the last is its owner, so the copy is
    // freed once and not while an earlier job still needs it.
    EXPECT_FALSE(queue.jobs[0].ownsSource);
    EXPECT_TRUE(queue.jobs[1].ownsSource);
    EXPECT_EQ(queue.jobs[0].sourceImage, queue.jobs[1].sourceImage);
    // A copy, so the jobs do not depend on the caller's image staying alive.
    EXPECT_NE(queue.jobs[0].sourceImage, &photo);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(queue.jobs[i].quality, 77);
        EXPECT_EQ(queue.jobs[i].mediaInfo.bitsPerSample, 16);  // a chosen 16-bit type is kept
        EXPECT_NE(queue.jobs[i].mods[0], &crop);              // the queue's own clones
    }
}

TEST(PresetExportItemTest, NamesStayInTheFolderAndNeverCollide)
{
    // A repeated name gets a number from (2) upwards. Slashes and backslashes become dashes, so
    // ../../etc/x turns into ..-..-etc-x and cannot leave the folder. Names made of dots are
    // harmless after the prefix: two dots plus .png give the three dots seen. Names that differ
    // only in case count as different.
    const struct {
        std::vector<const char*> presets;
        std::vector<const char*> files;
    } rows[] = {
        {{"Warm", "Warm", "Warm"}, {"/f/pic - Warm.png", "/f/pic - Warm (2).png", "/f/pic - Warm (3).png"}},
        {{"../../etc/x", "a\\b"}, {"/f/pic - ..-..-etc-x.png", "/f/pic - a-b.png"}},
        {{"..", "."}, {"/f/pic - ...png", "/f/pic - ..png"}},
        {{"A", "a"}, {"/f/pic - A.png", "/f/pic - a.png"}},
    };
    for (const auto& row : rows) {
        // Keeps the presets alive while the list beside it holds plain pointers. Growing this
        // vector moves the owners, not the presets, so those pointers stay valid.
        std::vector<std::unique_ptr<ImageModCompound>> owned;
        GrowArray<ImageMod*> presets;
        for (const char* name : row.presets) {
            owned.push_back(preset(name, {}));
            presets.push(owned.back().get());
        }
        const GrowArray<PresetExportItem> items =
            presetExportItems(GrowString("/f/pic.png"), presets, GrowArray<ImageMod*>(), GrowArray<ImageMod*>(), 4, 4);
        // Stops here on a wrong count, because the loop below indexes the expected files by item.
        ASSERT_EQ(items.count, int(row.files.size()));
        for (int i = 0; i < items.count; ++i)
            EXPECT_STREQ(items[i].outputPath.c_str(), row.files[i]);
    }
}

}  // namespace
