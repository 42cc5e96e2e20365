#pragma once
// QuicklookModel: the image files of one folder, each with a small thumbnail kept as a
// picture file in a cache folder; read by the File Browser, Files Quicklook and the file
// hover preview. No widget: the builder and the lookups run on any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

class IntImage;

// One file of the folder.
struct QuicklookEntry {
    DMString path;               // folder + file name
    DMString cachePath;          // the thumbnail's file; empty while the model has no cache folder
    int64_t modificationTime = 0;  // as fileExists reports it; 0 when it cannot be read
    DMString name;               // the file name, set when a thumbnail is made; empty before
    int width = 0;               // the full image's size, set when a thumbnail is made; 0 before
    int height = 0;

    // By path, cache path and modification time in turn, the strings byte-wise.
    bool operator<(const QuicklookEntry& other) const;
    // The same path, cache path and modification time.
    bool sameFile(const QuicklookEntry& other) const;
};

// What a thumbnail lookup reports besides the pixels: the file name and the full size.
struct ThumbnailInfo {
    DMString name;
    int width = 0;
    int height = 0;
};

class QuicklookModel {
public:
    // Empty folder and entries; the cache folder normalised (empty: nothing is cached).
    explicit QuicklookModel(const DMString& cacheFolderPath);
    // Stops and waits for the builders first: they point at the model.
    ~QuicklookModel();
    QuicklookModel(const QuicklookModel&) = delete;
    QuicklookModel& operator=(const QuicklookModel&) = delete;

    // With removeOld, the current cache folder goes with everything in it; then the new
    // one (normalised) is used. Waits for a running builder like scan.
    void setCacheFolder(const DMString& path, bool removeOld);
    // The bound a thumbnail is shrunk into.
    void setThumbnailBound(int width, int height);
    // Rebuilds the list from the folder; waits for a running builder to finish the
    // thumbnail it is making. Keeps the name and size of unchanged files and removes the
    // cache files of those that changed or went.
    void scan();
    // The builder's body: makes the missing thumbnails of the list, in order, until the
    // list ends or a rescan interrupts it. The first build empties the cache folder.
    void buildThumbnails(bool forceClear);
    // Runs buildThumbnails (false) on a new detached thread, unless stopBuilders ran.
    void startBuilder();
    // Raises the interrupt and waits until no builder started by startBuilder runs; no
    // builder starts afterwards. Safe to call twice.
    void stopBuilders();
    // Decodes the file (colour profile converted) and shrinks it into the bound; takes no
    // lock. False for a file that is not a loadable image or does not decode.
    bool makeThumbnail(const DMString& path, IntImage& full, IntImage& thumbnail, ThumbnailInfo* info);
    // The cache file of the entry of that path, with the entry's name and size; false when
    // there is none or it does not load.
    bool loadCachedThumbnail(const DMString& path, IntImage& thumbnail, ThumbnailInfo* info);
    // The thumbnail of one file, from the cache or made now and then cached (a file outside
    // the list is made but not cached); false when it cannot be had.
    bool hoverThumbnail(const DMString& path, IntImage& thumbnail, ThumbnailInfo* info);
    // The entries' paths in order.
    std::vector<DMString> entryPaths();

    // Where the thumbnail of a file of that name is kept in the cache folder: the name with
    // "%", "\" and "/" escaped, so it always names a file directly inside the folder, then
    // ".png" for PNG and TIFF files, else ".jpg". Empty without a cache folder.
    static DMString cachePathFor(const DMString& cacheFolder, const DMString& fileName);

    // ---- members, in the order the model declares them ----
    std::vector<QuicklookEntry> entries;  // in case-insensitive file-name order
    std::mutex entryLock;          // held by a builder for its whole run and by a rescan
    std::mutex cacheInfoLock;      // guards the entries' cache paths, names and sizes, and the list's replacement
    std::mutex thumbnailWorkLock;  // held while one thumbnail is looked up again and made
    DMString folder;               // the folder shown, "/"-separated, trailing "/"; empty: none
    DMString cacheFolder;          // where thumbnails are kept, normalised the same way
    std::atomic<int> boundWidth{500};
    std::atomic<int> boundHeight{500};
    bool clearCacheFirst = true;   // under entryLock: the first build empties the cache folder
    std::atomic<bool> interrupt{false};  // raised by a rescan to stop a running builder
    std::vector<DMString> imageExtensions;  // the loadable image extensions

private:
    bool builderShouldStop() const { return interrupt.load() || stopped_.load(); }
    void builderEnded();

    std::atomic<bool> stopped_{false};   // stopBuilders ran: builders end at once
    std::mutex builderCountLock_;
    std::condition_variable builderCountChanged_;
    int runningBuilders_ = 0;            // started by startBuilder and not ended yet
};
