/*
 * Loads pictures for effects in two stages: a check of the file itself, then decoding with the
 * codec error boxes silenced. A failure at either stage goes to one reporting routine, which
 * remembers the paths it has reported and speaks once for each until the path is forgotten. That
 * memory and the count of reports are shared by all threads under one lock.
 */
#include "media/EffectPictures.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "dunmarrow_std_core/data/DMString.h"
#include "media/CodecErrorBox.h"
#include "media/ImageLoading.h"
#include "media/MultiImageLoaderSaver.h"
#include "platform/FileSystem.h"

namespace {

// Guards both the set of paths and reportCount.
std::mutex reportLock;
std::set<std::string>& reportedPaths()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static std::set<std::string> paths;
    return paths;
}
int reportCount = 0;

bool isResourcePath(const GrowString& path)
{
    return path.length() >= 2 && path.charAt(0) == ':' && path.charAt(1) == '/';
}

// The file checks; the reason of a refusal, or null.
const char* refusal(const GrowString& path)
{
    if (isResourcePath(path))
        return nullptr;
    const int fd = platform::openRegularFileForReading(path.c_str());
    if (fd < 0)
        return "it is not a readable regular file";
    struct stat info {};
    // The size is read from the open descriptor, so it belongs to the file that passed the
    // regular-file check even if the path is replaced meanwhile.
    const bool sized = fstat(fd, &info) == 0;
    close(fd);
    if (!sized)
        return "it is not a readable regular file";
    if (info.st_size > kEffectPictureMaxBytes)
        return "it is larger than 1 GiB";
    return nullptr;
}

}  // namespace

void reportEffectPictureProblem(const GrowString& path, const char* reason)
{
    {
        std::lock_guard<std::mutex> hold(reportLock);
        // insert reports false in second when the path is already there, so testing and marking
        // happen in one step under the lock.
        if (!reportedPaths().insert(path.c_str()).second)
            return;
        ++reportCount;
    }
    const DMString message = DMString("Cannot load the picture ") + path.c_str() + ": " + reason + ".";
    QCoreApplication* app = QCoreApplication::instance();
    // Only a QApplication can show widgets; a plain QCoreApplication falls through to standard
    // error.
    if (app && app->inherits("QApplication")) {
        // The message is captured by value because the call runs later, from the event loop of the
        // application's thread.
        QMetaObject::invokeMethod(app, [message] { showCodecErrorBox(message); }, Qt::QueuedConnection);
        return;
    }
    std::fprintf(stderr, "Error: %s\n", message.c_str());
}

void forgetEffectPictureProblem(const GrowString& path)
{
    std::lock_guard<std::mutex> hold(reportLock);
    // The count is left alone, so a path reported, forgotten and reported again counts twice.
    reportedPaths().erase(path.c_str());
}

int effectPictureProblemCount()
{
    std::lock_guard<std::mutex> hold(reportLock);
    return reportCount;
}

bool loadEffectPicture(const GrowString& path, IntImage& image, bool applyProfile)
{
    if (const char* reason = refusal(path)) {
        reportEffectPictureProblem(path, reason);
        return false;
    }
    bool ok = false;
    {
        // The silence ends with this block, before any report of our own is made.
        CodecErrorBoxSilence quiet;
        ok = loadImage(DMString(path.c_str()), image, applyProfile, nullptr);
    }
    if (!ok)
        reportEffectPictureProblem(path, "it cannot be decoded");
    return ok;
}

bool loadEffectPicture8(const GrowString& path, ByteImage& image)
{
    if (const char* reason = refusal(path)) {
        reportEffectPictureProblem(path, reason);
        return false;
    }
    bool ok = false;
    {
        CodecErrorBoxSilence quiet;
        MultiImageLoaderSaver* loader = programImageLoaderSaver();
        if (loader) {
            ok = loader->load(path, image, 0);
        } else {
            // Without the program's instance (a tool, a test) a local one does the same load.
            MultiImageLoaderSaver local;
            ok = local.load(path, image, 0);
        }
    }
    // A resource that fails to load is not reported here; the caller learns of it only from the
    // false result.
    if (!ok && !isResourcePath(path))
        reportEffectPictureProblem(path, "it cannot be decoded");
    return ok;
}
