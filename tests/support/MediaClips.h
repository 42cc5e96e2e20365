#pragma once
// Test media made with the ffmpeg program from its lavfi sources, each clip on first
// use in a private folder; and ffprobe read as key=value lines.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// Runs the tests' own fixed command text through the shell; stdout into output.
inline bool runCommand(const std::string& command, std::string* output = nullptr)
{
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// R, G, B of a pixel as 16-bit values.
inline std::array<int, 3> rgb16At(const IntImage& image, int x, int y)
{
    Rgba16 p;
    image.pixel16(x, y, p);
    return {p.r, p.g, p.b};
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Runs ffmpeg with the arguments and the output path last.
inline bool ffmpeg(const std::string& arguments, const std::string& output)
{
    return runCommand("ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments + " " + quoted(output)
                      + " 2>&1");
}

// ffprobe's entries of one stream ("v:0", "a:0") or of the format (stream empty),
// e.g. probe(path, "v:0", "stream=codec_name,profile").
inline std::map<std::string, std::string> probe(const std::string& path, const std::string& stream,
                                                const std::string& entries)
{
    std::string out;
    const std::string select = stream.empty() ? std::string() : " -select_streams " + stream;
    runCommand("ffprobe -v error" + select + " -show_entries " + entries + " -of default=nw=1 " + quoted(path), &out);
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// A stereo 16-bit WAV of a 440 Hz tone written in-process: an exact number of samples
// and no program to start.
inline void writeSineWav(const std::string& path, double seconds, uint32_t rate)
{
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    std::string data;
    data.reserve(size_t(frames) * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate)));
        for (int channel = 0; channel < 2; ++channel)
            data.append(reinterpret_cast<const char*>(&v), 2);
    }
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream(path, std::ios::binary) << "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1)
                                                 + u16(2) + u32(rate) + u32(rate * 4) + u16(4) + u16(16) + "data"
                                                 + u32(uint32_t(data.size())) + data;
}

// One ffprobe run over every stream and the container: keys "video.nb_frames",
// "audio.duration", "format.duration" and so on.
inline std::map<std::string, std::string> probeStreams(const std::string& path)
{
    std::string out;
    runCommand("ffprobe -v error -show_entries "
               "stream=codec_type,codec_name,profile,nb_frames,width,height,duration:format=duration"
               " -of compact " + quoted(path),
               &out);
    // Compact lines: "stream|codec_name=h264|...|codec_type=video|..." and "format|duration=...".
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::map<std::string, std::string> fields;
        std::string kind;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos)
                kind = kind.empty() ? field : kind;
            else
                fields[field.substr(0, eq)] = field.substr(eq + 1);
        }
        if (fields.count("codec_type"))
            kind = fields["codec_type"];
        for (const auto& [key, value] : fields)
            values[kind + "." + key] = value;
    }
    return values;
}

// The clips by name. Audio: mono, 6-channel (FL 440 Hz, FR 1000 Hz, the rest silent)
// and 22050 Hz WAVs, an .m4a, an .mp3 and an .mp3 with a cover picture. Video: 720 x 480
// at SAR 32:27, 1080p H.264, an AVI at 30000/1001, an MJPEG in yuvj420p with a black
// and a white patch, an MP4 with 1 s of video and 1.5 s of sound, an MP4 of 10 frames
// without sound.
class MediaClips {
public:
    std::string path(const std::string& name)
    {
        const std::string file = folder_ / name;
        if (made_.count(name))
            return file;
        made_.insert(name);
        const auto recipe = recipes().find(name);
        if (recipe == recipes().end()) {
            ADD_FAILURE() << "no recipe for " << name;
            return file;
        }
        EXPECT_TRUE(ffmpeg(recipe->second, file)) << "ffmpeg could not make " << name;
        return file;
    }

    std::string folder() const { return folder_.path(); }

private:
    static const std::map<std::string, std::string>& recipes()
    {
        static const std::map<std::string, std::string> table = {
            {"mono.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5 -ac 1 -c:a pcm_s16le"},
            {"six.wav", "-f lavfi -i 'aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(1000*2*PI*t)|0|0|0|0:s=48000:d=0.5:c=5.1'"
                        " -c:a pcm_s16le"},
            {"low.wav", "-f lavfi -i sine=frequency=300:sample_rate=22050:duration=0.5 -c:a pcm_s16le"},
            {"tone.m4a", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a aac"},
            {"tone.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a libmp3lame"},
            {"cover.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -f lavfi -i color=red:s=32x32:d=0.04"
                          " -map 0 -map 1 -c:a libmp3lame -c:v mjpeg -pix_fmt yuvj420p -disposition:v:0 attached_pic"},
            {"sar.mp4", "-f lavfi -i testsrc=size=720x480:rate=30:duration=0.1 -vf setsar=32/27"
                        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
            {"hd.mp4", "-f lavfi -i testsrc=size=1920x1080:rate=30:duration=0.1"
                       " -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
            {"ntsc.avi", "-f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=1.2 -c:v mjpeg -q:v 3"},
            {"patches.avi", "-f lavfi -i 'color=c=black:s=32x32:d=0.2 [a]; color=c=white:s=32x32:d=0.2 [b];"
                            " [a][b] hstack [out0]' -c:v mjpeg -pix_fmt yuvj420p -q:v 1"},
            {"av.mp4", "-f lavfi -i testsrc=size=64x48:rate=30:duration=1"
                       " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5"
                       " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
            {"silent.mp4", "-f lavfi -i testsrc=size=64x48:rate=30 -frames:v 10"
                           " -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
        };
        return table;
    }

    TempFolder folder_;
    std::set<std::string> made_;
};

} // namespace testsupport
