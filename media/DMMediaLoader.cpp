#include "media/DMMediaLoader.h"

#include "media/MediaTypeRows.h"

namespace {

const MediaTypeRow kAudioTypes[] = {
    {"MP3 Audio", "mp3"},
    {"Wav Audio", "wav"},
    {"AIFF Audio", "aiff aif"},
    {"AAC Audio", "aac"},
    {"M4A Audio", "m4a"},
    {"MP4 Audio", "mp4"},
};

const MediaTypeRow kVideoTypes[] = {
    {"Quicktime MOV Video", "mov"},
    {"Quicktime M4V Video", "m4v"},
    {"MP4 Video", "mp4"},
    {"MPEG Video", "mpeg mpg"},
    {"Microsoft AVI Video", "avi"},
};

} // namespace

int DMMediaLoader::nextVideoFrame(IntImage& frame, VideoLoaderSaverTime& time, AudioBlock& scratch)
{
    int answer = readVideoFrame(frame, time);
    while (answer == NothingYet) {
        VideoLoaderSaverTime audioTime;
        if (readAudio(scratch, audioTime) != Delivered)
            return NothingYet;
        answer = readVideoFrame(frame, time);
    }
    return answer;
}

void DMMediaLoader::setSkipVideo(bool) {}

void DMMediaLoader::audioFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names) const
{
    appendMediaTypeRows(kAudioTypes, extensionLists, names);
}

void DMMediaLoader::videoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names) const
{
    appendMediaTypeRows(kVideoTypes, extensionLists, names);
}

void DMMediaLoader::audioFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const
{
    appendMediaTypeRows(kAudioTypes, extensionLists, names);
}

void DMMediaLoader::videoFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const
{
    appendMediaTypeRows(kVideoTypes, extensionLists, names);
}
