// The folder model and its thumbnail cache: listing and ordering, cache names, shrinking,
// the builder, rescans that interrupt it and remove stale cache files, lookups, and the
// folders and files that are not what they should be.

#include "desktop_only/QuicklookModel.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/ImagingFactory.h"
#include "tests/support/QuicklookFolder.h"
#include "tests/support/SanitizedBuild.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using testsupport::TempFolder;

namespace {

using testsupport::writePicture;

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Waits (polling) until the condition holds, for at most 5 s.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A photo folder and a cache folder beside it, with a model over them.
struct QuicklookModelTest : ::testing::Test, testsupport::QuicklookFolder {
    void showFolder(const std::string& folder) { show(folder); }
};

}  // namespace

TEST_F(QuicklookModelTest, ListsTheImagesInCaseInsensitiveOrder)
{
    for (const char* name : {"b.JPG", "A.png", "c.txt", "a.PNG.jpg", "noext", "dot.", "Ab.tif"})
        writeText(photo(name), "x");
    fs::create_directories(photo("folder.jpg"));
    showFolder(photos);
    const std::vector<DMString> expected = {photo("A.png"), photo("a.PNG.jpg"), photo("Ab.tif"), photo("b.JPG")};
    EXPECT_EQ(model.entryPaths(), expected);
}

TEST_F(QuicklookModelTest, NamesEachCacheFileAfterItsFile)
{
    struct Row {
        const char* name;
        const char* cacheName;
    };
    const Row rows[] = {
        {"x.tif", "x.tif.png"},   {"x.TIFF", "x.TIFF.png"}, {"x.Png", "x.Png.png"},
        {"x.CR2", "x.CR2.jpg"},   {"x.jpeg", "x.jpeg.jpg"}, {"x", "x.jpg"},
        // Names hold whatever the folder's files are called: the cache file stays directly
        // inside the cache folder, and two names never share one.
        {"..\\..\\up.jpg", "..%5C..%5Cup.jpg.jpg"},
        {"a%5Cb.jpg", "a%255Cb.jpg.jpg"},
        {"a/b.jpg", "a%2Fb.jpg.jpg"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QuicklookModel::cachePathFor(DMString("/c/"), DMString(r.name)), DMString("/c/") + r.cacheName)
            << r.name;
    EXPECT_EQ(QuicklookModel::cachePathFor(DMString(), DMString("x.tif")), DMString());

    writeText(photo("x.tif"), "x");
    writeText(photo("x.CR2"), "x");
    showFolder(photos);
    ASSERT_EQ(model.entries.size(), 2u);
    EXPECT_EQ(model.entries[0].cachePath, DMString(cacheFile("x.CR2.jpg")));
    EXPECT_EQ(model.entries[1].cachePath, DMString(cacheFile("x.tif.png")));
}

TEST_F(QuicklookModelTest, ShrinksIntoTheBoundKeepingTheAspect)
{
    struct Row {
        int width, height;
        int thumbWidth, thumbHeight;
    };
    // The bound at an interface scale of 2: trunc(350 x 2) by trunc(300 x 2).
    const Row rows[] = {
#if !SANITIZED_BUILD
        // Shrinking 12 megapixels takes 15 s in the sanitizer builds; the row below checks
        // the same arithmetic there.
        {4000, 3000, 700, 525},
#endif
        {800, 600, 700, 525}, {300, 200, 300, 200}, {699, 599, 699, 599},
        {700, 100, 700, 100},   {200, 600, 200, 600}, {350, 1200, 175, 600},
    };
    model.setThumbnailBound(700, 600);
    IntImage full, thumbnail;
    for (const Row& r : rows) {
        const std::string path = photo(std::to_string(r.width) + "x" + std::to_string(r.height) + ".jpg");
        writePicture(path, r.width, r.height);
        ThumbnailInfo info;
        ASSERT_TRUE(model.makeThumbnail(DMString(path), full, thumbnail, &info)) << path;
        EXPECT_EQ(thumbnail.width, r.thumbWidth) << path;
        EXPECT_EQ(thumbnail.height, r.thumbHeight) << path;
        EXPECT_EQ(info.name, DMString(fs::path(path).filename().string()));
        EXPECT_EQ(info.width, r.width);
        EXPECT_EQ(info.height, r.height);
    }
}

TEST_F(QuicklookModelTest, BuildsMissingThumbnailsAndRebuildsATouchedFile)
{
    writePicture(photo("a.jpg"), 40, 30);
    writePicture(photo("b.png"), 20, 10);
    writeText(cacheFile("left from an earlier run.jpg"), "old");
    showFolder(photos);
    model.buildThumbnails(false);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"a.jpg.jpg", "b.png.png"}));
    ASSERT_EQ(model.entries.size(), 2u);
    EXPECT_EQ(model.entries[0].name, DMString("a.jpg"));
    EXPECT_EQ(model.entries[0].width, 40);
    EXPECT_EQ(model.entries[1].height, 10);

    // A new modification time makes the file a new one: its cache file goes at the rescan.
    fs::last_write_time(photo("a.jpg"), fs::last_write_time(photo("a.jpg")) + std::chrono::seconds(10));
    showFolder(photos);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"b.png.png"}));
    EXPECT_EQ(model.entries[0].name, DMString());
    EXPECT_EQ(model.entries[1].name, DMString("b.png"));  // unchanged: kept
    model.buildThumbnails(false);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"a.jpg.jpg", "b.png.png"}));
    EXPECT_EQ(model.entries[0].width, 40);
}

TEST_F(QuicklookModelTest, AnotherFolderWithTheSameNameReplacesTheCacheFile)
{
    const std::string other = root / "other";
    fs::create_directories(other);
    writePicture(photo("same.png"), 10, 10);
    writePicture(other + "/same.png", 30, 10);
    showFolder(photos);
    model.buildThumbnails(false);
    showFolder(other);
    EXPECT_FALSE(fs::exists(cacheFile("same.png.png")));
    model.buildThumbnails(false);
    IntImage thumbnail;
    ThumbnailInfo info;
    ASSERT_TRUE(model.loadCachedThumbnail(DMString(other + "/same.png"), thumbnail, &info));
    EXPECT_EQ(thumbnail.width, 30);
    EXPECT_EQ(info.width, 30);
    EXPECT_FALSE(model.loadCachedThumbnail(DMString(photo("same.png")), thumbnail, &info));
}

TEST_F(QuicklookModelTest, ARescanStopsTheBuilderAfterTheThumbnailItIsMaking)
{
    for (int i = 0; i < 6; ++i)
        writePicture(photo("p" + std::to_string(i) + ".jpg"), 16, 16);
    showFolder(photos);
    // Held here, the work lock stops the builder inside its first thumbnail.
    std::unique_lock<std::mutex> work(model.thumbnailWorkLock);
    model.startBuilder();
    ASSERT_TRUE(eventually([&] {
        if (!model.entryLock.try_lock())
            return true;
        model.entryLock.unlock();
        return false;
    }));
    std::thread rescan([&] { model.scan(); });
    ASSERT_TRUE(eventually([&] { return model.interrupt.load(); }));
    work.unlock();
    rescan.join();
    // The rescan returned once the first thumbnail was made; the builder stopped there.
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"p0.jpg.jpg"}));
    EXPECT_FALSE(model.interrupt.load());
    // A new builder goes over the new list.
    model.startBuilder();
    EXPECT_TRUE(eventually([&] { return namesIn(cache).size() == 6; }));
    model.stopBuilders();
}

TEST_F(QuicklookModelTest, ABuilderThatFindsTheInterruptRaisedMakesNothing)
{
    // So a builder queued behind the interrupted one cannot run a whole list while the
    // rescan that raised the flag waits for the entry lock.
    writePicture(photo("a.jpg"), 16, 16);
    showFolder(photos);
    model.interrupt = true;
    model.buildThumbnails(false);
    EXPECT_TRUE(namesIn(cache).empty());
    EXPECT_TRUE(model.interrupt.load());  // the rescan lowers it
    model.scan();
    EXPECT_FALSE(model.interrupt.load());
    model.buildThumbnails(false);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"a.jpg.jpg"}));
}

TEST_F(QuicklookModelTest, LookupsReadTheCacheAndMakeWhatIsMissing)
{
    writePicture(photo("a.jpg"), 40, 30);
    showFolder(photos);
    ASSERT_TRUE(createFolder(DMString(cache)));
    IntImage thumbnail;
    ThumbnailInfo info;
    EXPECT_FALSE(model.loadCachedThumbnail(DMString(photo("a.jpg")), thumbnail, &info));
    ASSERT_TRUE(model.hoverThumbnail(DMString(photo("a.jpg")), thumbnail, &info));
    EXPECT_EQ(info.name, DMString("a.jpg"));
    EXPECT_TRUE(fs::exists(cacheFile("a.jpg.jpg")));
    EXPECT_EQ(model.entries[0].width, 40);

    // The second lookup reads the cache file: the photo itself may be gone.
    fs::remove(photo("a.jpg"));
    ThumbnailInfo again;
    ASSERT_TRUE(model.hoverThumbnail(DMString(photo("a.jpg")), thumbnail, &again));
    EXPECT_EQ(again.name, DMString("a.jpg"));
    EXPECT_EQ(again.width, 40);
    EXPECT_EQ(again.height, 30);
    EXPECT_EQ(thumbnail.width, 40);

    // A file outside the list is shown, but nothing is cached for it.
    const std::string outside = root / "outside.png";
    writePicture(outside, 12, 8);
    ASSERT_TRUE(model.hoverThumbnail(DMString(outside), thumbnail, &info));
    EXPECT_EQ(info.width, 12);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"a.jpg.jpg"}));
}

TEST_F(QuicklookModelTest, FilesThatDoNotDecodeGetNoThumbnail)
{
    writePicture(photo("good.png"), 20, 20);
    writePicture(photo("cut.png"), 64, 64);
    fs::resize_file(photo("cut.png"), 60);
    writeText(photo("empty.jpg"), "");
    writeText(photo("text.tif"), "not a picture at all");
    showFolder(photos);
    model.buildThumbnails(false);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"good.png.png"}));
    IntImage thumbnail;
    ThumbnailInfo info;
    for (const char* name : {"cut.png", "empty.jpg", "text.tif"}) {
        EXPECT_FALSE(model.hoverThumbnail(DMString(photo(name)), thumbnail, &info)) << name;
        for (const QuicklookEntry& e : model.entries)
            if (e.path == DMString(photo(name))) {
                EXPECT_EQ(e.name, DMString());
                EXPECT_EQ(e.width, 0);
            }
    }
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"good.png.png"}));
}

TEST_F(QuicklookModelTest, APictureTooLargeToDecodeGetsNoThumbnail)
{
    writePicture(photo("huge.png"), 40, 40);
    writePicture(photo("small.png"), 8, 8);
    showFolder(photos);
    platform::setDecodedPixelLimitForTesting(100);  // 40 x 40 counts as huge here
    model.buildThumbnails(false);
    IntImage thumbnail;
    const bool made = model.hoverThumbnail(DMString(photo("huge.png")), thumbnail, nullptr);
    platform::setDecodedPixelLimitForTesting(0);
    EXPECT_FALSE(made);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"small.png.png"}));
}

TEST_F(QuicklookModelTest, AFolderThatGoesLeavesAnEmptyListAndNoCacheFiles)
{
    writePicture(photo("a.jpg"), 8, 8);
    showFolder(photos);
    model.buildThumbnails(false);
    ASSERT_TRUE(fs::exists(cacheFile("a.jpg.jpg")));
    fs::remove_all(photos);
    model.scan();
    EXPECT_TRUE(model.entryPaths().empty());
    EXPECT_FALSE(fs::exists(cacheFile("a.jpg.jpg")));
    showFolder(std::string());
    EXPECT_TRUE(model.entryPaths().empty());
}

TEST_F(QuicklookModelTest, ACacheFolderThatCannotBeMadeKeepsThumbnailsInMemory)
{
    // A file where the data folder should be: nothing can be created under it, not even
    // by a user who may write anywhere.
    const std::string blocked = root / "data";
    writeText(blocked, "a file");
    model.setCacheFolder(DMString(blocked + "/Thumb Cache"), false);
    writePicture(photo("a.jpg"), 8, 6);
    showFolder(photos);
    model.buildThumbnails(false);
    IntImage thumbnail;
    ThumbnailInfo info;
    ASSERT_TRUE(model.hoverThumbnail(DMString(photo("a.jpg")), thumbnail, &info));
    EXPECT_EQ(thumbnail.width, 8);
    EXPECT_TRUE(fs::is_regular_file(blocked));
    EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"data", "photos"}));
}

TEST_F(QuicklookModelTest, NoCacheFolderWritesNothing)
{
    QuicklookModel bare{DMString()};
    writePicture(photo("a.jpg"), 8, 6);
    bare.folder = folderPathWithSlash(DMString(photos));
    bare.scan();
    ASSERT_EQ(bare.entries.size(), 1u);
    EXPECT_EQ(bare.entries[0].cachePath, DMString());
    bare.buildThumbnails(false);
    IntImage thumbnail;
    EXPECT_TRUE(bare.hoverThumbnail(DMString(photo("a.jpg")), thumbnail, nullptr));
    EXPECT_EQ(namesIn(photos), (std::vector<std::string>{"a.jpg"}));
}

TEST_F(QuicklookModelTest, AStrangeFileNameIsCachedInsideTheCacheFolder)
{
    writePicture(photo("..\\..\\escape.png"), 10, 10);
    showFolder(photos);
    model.buildThumbnails(false);
    EXPECT_EQ(namesIn(cache), (std::vector<std::string>{"..%5C..%5Cescape.png.png"}));
    EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"Thumb Cache", "photos"}));
}

TEST_F(QuicklookModelTest, NewCacheFolderRemovesTheOldOneWhenAsked)
{
    writePicture(photo("a.jpg"), 8, 8);
    showFolder(photos);
    model.buildThumbnails(false);
    ASSERT_TRUE(fs::exists(cache));
    model.setCacheFolder(DMString(root / "second"), false);
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_EQ(model.cacheFolder, DMString(root / "second/"));
    model.setCacheFolder(DMString(root / "third\\"), true);
    EXPECT_FALSE(fs::exists(root / "second"));
    EXPECT_EQ(model.cacheFolder, DMString(root / "third/"));
}

TEST_F(QuicklookModelTest, StoppedBuildersEndBeforeTheModelGoes)
{
    for (int i = 0; i < 8; ++i)
        writePicture(photo("p" + std::to_string(i) + ".jpg"), 64, 64);
    auto doomed = std::make_unique<QuicklookModel>(DMString(cache));
    doomed->folder = folderPathWithSlash(DMString(photos));
    doomed->scan();
    doomed->startBuilder();
    doomed->startBuilder();
    doomed.reset();  // joins both; the sanitizers see any touch of the freed model

    const std::string unused = root / "unused cache";
    model.setCacheFolder(DMString(unused), false);
    showFolder(photos);
    model.stopBuilders();
    model.startBuilder();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(unused));  // a stopped model starts no builder
}
