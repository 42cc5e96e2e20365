// The folder model and its thumbnail cache. Locks, when nested, are taken in the order
// entry, thumbnail work, cache information; the lookups take the cache-information lock
// alone or the thumbnail-work lock first, so no thread ever waits for one it would block.

#include "desktop_only/QuicklookModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "dunmarrow_std_core/data/Files.h"
#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/CodecErrorBox.h"
#include "media/FileTypes.h"
#include "media/ImageLoading.h"
#include "media/ImageSaving.h"

namespace {

constexpr float kThumbnailQuality = 90.0f;

// Both names lowered byte by byte with the C library's tolower, compared over the shorter
// length; the shorter first when they agree.
bool lessIgnoringCase(const DMString& a, const DMString& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

bool equalIgnoringCase(const DMString& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool isListedExtension(const DMString& extension, const std::vector<DMString>& extensions)
{
    if (extension.empty())
        return false;
    for (const DMString& e : extensions)
        if (equalIgnoringCase(extension, e.c_str()))
            return true;
    return false;
}

}  // namespace

bool QuicklookEntry::operator<(const QuicklookEntry& other) const
{
    return std::tie(path, cachePath, modificationTime) <
           std::tie(other.path, other.cachePath, other.modificationTime);
}

bool QuicklookEntry::sameFile(const QuicklookEntry& other) const
{
    return path == other.path && cachePath == other.cachePath && modificationTime == other.modificationTime;
}

QuicklookModel::QuicklookModel(const DMString& cacheFolderPath)
    : cacheFolder(folderPathWithSlash(cacheFolderPath)), imageExtensions(::imageExtensions(false))
{
}

QuicklookModel::~QuicklookModel()
{
    stopBuilders();
}

DMString QuicklookModel::cachePathFor(const DMString& cacheFolder, const DMString& fileName)
{
    if (cacheFolder.empty())
        return DMString();
    // The name comes from the folder being browsed; escaped, it cannot climb out of the
    // cache folder even where "\" counts as a separator, and two names never share a file.
    DMString safe;
    safe.reserve(fileName.size());
    for (char c : fileName) {
        if (c == '%')
            safe += "%25";
        else if (c == '/')
            safe += "%2F";
        else if (c == '\\')
            safe += "%5C";
        else
            safe.push_back(c);
    }
    const DMString extension = fileName.extension();
    const bool png = equalIgnoringCase(extension, "png") || equalIgnoringCase(extension, "tif") ||
                     equalIgnoringCase(extension, "tiff");
    return cacheFolder + safe + (png ? ".png" : ".jpg");
}

void QuicklookModel::setCacheFolder(const DMString& path, bool removeOld)
{
    interrupt = true;
    std::lock_guard<std::mutex> entry(entryLock);
    interrupt = false;
    if (removeOld && !cacheFolder.empty())
        removeFileOrFolder(cacheFolder);
    std::lock_guard<std::mutex> info(cacheInfoLock);
    cacheFolder = folderPathWithSlash(path);
}

void QuicklookModel::setThumbnailBound(int width, int height)
{
    boundWidth = width;
    boundHeight = height;
}

void QuicklookModel::scan()
{
    // The builder ends after the thumbnail it is making.
    interrupt = true;
    std::lock_guard<std::mutex> entry(entryLock);
    interrupt = false;

    // The folder's files, in case-insensitive order.
    std::vector<DMString> names = folder.empty() ? std::vector<DMString>() : listFiles(folder);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::vector<QuicklookEntry> fresh;
    fresh.reserve(names.size());
    for (const DMString& name : names) {
        QuicklookEntry e;
        e.path = folder + name;
        e.cachePath = cachePathFor(cacheFolder, name);
        if (!fileExists(e.path, &e.modificationTime))
            e.modificationTime = 0;
        fresh.push_back(std::move(e));
    }

    // A lookup that is making a thumbnail saves it before stale cache files go, so none
    // is written back for a file that changed meanwhile.
    std::lock_guard<std::mutex> work(thumbnailWorkLock);
    // The current entries, ordered for lookups by (path, cache path, time).
    std::lock_guard<std::mutex> info(cacheInfoLock);
    std::vector<const QuicklookEntry*> current;
    current.reserve(entries.size());
    for (const QuicklookEntry& e : entries)
        current.push_back(&e);
    auto byKey = [](const QuicklookEntry* a, const QuicklookEntry* b) { return *a < *b; };
    std::sort(current.begin(), current.end(), byKey);
    auto findIn = [&](const std::vector<const QuicklookEntry*>& list, const QuicklookEntry& e) -> const QuicklookEntry* {
        auto it = std::lower_bound(list.begin(), list.end(), &e, byKey);
        return it != list.end() && (*it)->sameFile(e) ? *it : nullptr;
    };

    // An unchanged file keeps what its thumbnail told.
    for (QuicklookEntry& e : fresh)
        if (const QuicklookEntry* old = findIn(current, e)) {
            e.name = old->name;
            e.width = old->width;
            e.height = old->height;
        }

    // A file that changed or went takes its cache file with it.
    std::vector<const QuicklookEntry*> kept;
    kept.reserve(fresh.size());
    for (const QuicklookEntry& e : fresh)
        kept.push_back(&e);
    std::sort(kept.begin(), kept.end(), byKey);
    for (const QuicklookEntry* old : current)
        if (!findIn(kept, *old) && !old->cachePath.empty() && fileExists(old->cachePath))
            removeFileOrFolder(old->cachePath);

    // Only the loadable images stay.
    std::vector<QuicklookEntry> images;
    images.reserve(fresh.size());
    for (QuicklookEntry& e : fresh)
        if (isListedExtension(e.path.extension(), imageExtensions))
            images.push_back(std::move(e));
    entries = std::move(images);
}

void QuicklookModel::buildThumbnails(bool forceClear)
{
    std::lock_guard<std::mutex> entry(entryLock);
    // A builder that waited behind another while a rescan came starts nothing: the rescan
    // waits for it and starts a builder of its own.
    if (builderShouldStop())
        return;
    if (clearCacheFirst) {
        clearCacheFirst = false;
        if (!cacheFolder.empty())
            removeFileOrFolder(cacheFolder);
    } else if (forceClear && !cacheFolder.empty()) {
        removeFileOrFolder(cacheFolder);
    }
    // Without a cache folder that can be written (a read-only data folder) nothing is kept:
    // the lookups make each thumbnail in memory when it is needed.
    if (cacheFolder.empty() || !createFolder(cacheFolder)) {
        std::printf("no thumbnail cache in %s\n", cacheFolder.c_str());
        return;
    }

    IntImage full, thumbnail;
    ThumbnailInfo info;
    for (size_t i = 0; i < entries.size(); ++i) {
        {
            std::lock_guard<std::mutex> work(thumbnailWorkLock);
            // The list is replaced only under the entry lock, which this builder holds.
            QuicklookEntry& e = entries[i];
            if (!e.cachePath.empty() && !fileExists(e.cachePath) && makeThumbnail(e.path, full, thumbnail, &info)) {
                saveImage(e.cachePath, thumbnail, kThumbnailQuality, nullptr);
                std::lock_guard<std::mutex> lock(cacheInfoLock);
                e.name = info.name;
                e.width = info.width;
                e.height = info.height;
            }
        }
        sleepSeconds(0.001f);
        if (builderShouldStop())
            break;
    }
    // The interrupt stays raised: the rescan that raised it lowers it once it holds the
    // entry lock, so a builder queued behind this one cannot run a whole list first.
}

void QuicklookModel::startBuilder()
{
    {
        std::lock_guard<std::mutex> count(builderCountLock_);
        if (stopped_)
            return;
        ++runningBuilders_;
    }
    runInBackground([this] {
        buildThumbnails(false);
        builderEnded();
    });
}

void QuicklookModel::builderEnded()
{
    // Notified under the lock: once stopBuilders sees the count reach 0 this thread no
    // longer touches the model.
    std::lock_guard<std::mutex> count(builderCountLock_);
    --runningBuilders_;
    builderCountChanged_.notify_all();
}

void QuicklookModel::stopBuilders()
{
    std::unique_lock<std::mutex> count(builderCountLock_);
    stopped_ = true;
    interrupt = true;
    builderCountChanged_.wait(count, [this] { return runningBuilders_ == 0; });
}

bool QuicklookModel::makeThumbnail(const DMString& path, IntImage& full, IntImage& thumbnail, ThumbnailInfo* info)
{
    std::printf("CACHE MAKING NEW THUMB %s\n", path.c_str());
    if (!isListedExtension(path.extension(), imageExtensions))
        return false;
    bool loaded;
    {
        // A file that does not decode only gets an empty cell: no "Error" box per hover.
        CodecErrorBoxSilence quiet;
        loaded = loadImage(path, full, true, nullptr);
    }
    if (!loaded || full.width <= 0 || full.height <= 0)
        return false;
    const int bw = boundWidth, bh = boundHeight;
    if (full.width < bw && full.height < bh)
        thumbnail = full;
    else
        full.scaledToFit(bw, bh, &thumbnail);
    if (info) {
        info->name = path.fileName();
        info->width = full.width;
        info->height = full.height;
    }
    return true;
}

bool QuicklookModel::loadCachedThumbnail(const DMString& path, IntImage& thumbnail, ThumbnailInfo* info)
{
    std::lock_guard<std::mutex> lock(cacheInfoLock);
    bool loaded = false;
    for (const QuicklookEntry& e : entries) {
        if (e.path != path || e.cachePath.empty() || !fileExists(e.cachePath))
            continue;
        CodecErrorBoxSilence quiet;
        loaded = loadImage(e.cachePath, thumbnail, false, nullptr);
        if (loaded && info) {
            info->name = e.name;
            info->width = e.width;
            info->height = e.height;
        }
    }
    return loaded;
}

bool QuicklookModel::hoverThumbnail(const DMString& path, IntImage& thumbnail, ThumbnailInfo* info)
{
    if (loadCachedThumbnail(path, thumbnail, info))
        return true;
    std::lock_guard<std::mutex> work(thumbnailWorkLock);
    // The builder may have made it meanwhile.
    if (loadCachedThumbnail(path, thumbnail, info))
        return true;
    IntImage full;
    ThumbnailInfo made;
    if (!makeThumbnail(path, full, thumbnail, &made))
        return false;
    DMString cachePath;
    {
        std::lock_guard<std::mutex> lock(cacheInfoLock);
        for (QuicklookEntry& e : entries)
            if (e.path == path) {
                e.name = made.name;
                e.width = made.width;
                e.height = made.height;
                cachePath = e.cachePath;
                break;
            }
    }
    if (!cachePath.empty())
        saveImage(cachePath, thumbnail, kThumbnailQuality, nullptr);
    if (info)
        *info = made;
    return true;
}

std::vector<DMString> QuicklookModel::entryPaths()
{
    std::lock_guard<std::mutex> lock(cacheInfoLock);
    std::vector<DMString> paths;
    paths.reserve(entries.size());
    for (const QuicklookEntry& e : entries)
        paths.push_back(e.path);
    return paths;
}
