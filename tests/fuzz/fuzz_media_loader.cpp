// Fuzz target: the media reader opens arbitrary bytes as a file and reads what it
// finds, frames and sound in turn, for a bounded number of reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "media/DMMediaLoader.h"
#include "tests/fuzz/FuzzTempFile.h"

namespace {

struct MediaTempFile {
    std::string path = fuzzsupport::makeTempFile(".bin");
    MediaTempFile()
    {
        // The reader's diagnostic lines and FFmpeg's complaints about broken input
        // would only slow the run down.
        std::freopen("/dev/null", "w", stdout);
        av_log_set_level(AV_LOG_QUIET);
    }
    ~MediaTempFile() { ::unlink(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MediaTempFile file;
    static std::unique_ptr<DMMediaLoader> reader(createMediaLoader());
    fuzzsupport::writeBytes(file.path, data, size);

    reader->setSkipVideo(size % 2 == 1);
    if (!reader->open(file.path)) {
        if (reader->isOpen() || reader->hasAudio() || reader->hasVideo())
            __builtin_trap();
        return 0;
    }
    IntImage frame;
    AudioBlock block;
    int video = 0, audio = 0;
    for (int i = 0; i < 64 && (video != 2 || audio != 2); ++i) {
        VideoLoaderSaverTime time;
        video = reader->nextVideoFrame(frame, time, block);
        if (video == 3 && (frame.format != IntImage::RGB || frame.depth != IntImage::Depth16 || !frame.hasBuffer()))
            __builtin_trap();
        audio = reader->readAudio(block, time);
        if (audio == 3 && (block.empty() || block.size() % 2 != 0))
            __builtin_trap();
    }
    reader->close();
    return 0;
}
