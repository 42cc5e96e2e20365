/*
 * Supplies the reader behaviour that needs no decoder: a loop that reaches the next video frame by
 * reading sound out of the way, and file type lists forwarded from free functions in either
 * container type.
 */
#include "media/DMMediaLoader.h"

#include "media/FileTypes.h"

namespace {

void appendToArrays(const std::vector<DMString>& lists, const std::vector<DMString>& names,
                    GrowStringArray& extensionLists, GrowStringArray* nameArray)
{
    extensionLists.appendAll(GrowStringArray(lists));
    if (nameArray)
        nameArray->appendAll(GrowStringArray(names));
}

} // namespace

int DMMediaLoader::nextVideoFrame(IntImage& frame, VideoLoaderSaverTime& time, AudioBlock& scratch)
{
    int answer = readVideoFrame(frame, time);
    // NothingYet means sound came first, so one block is taken out before each retry; a sound read
    // that does not deliver, even at the end of the stream, ends the wait as NothingYet.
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
    mediaLoaderAudioFileTypes(extensionLists, names);
}

void DMMediaLoader::videoFileTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names) const
{
    mediaLoaderVideoFileTypes(extensionLists, names);
}

void DMMediaLoader::audioFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const
{
    // The free function is called directly, so overriding the vector overload does not change this
    // one.
    std::vector<DMString> lists, rowNames;
    mediaLoaderAudioFileTypes(lists, &rowNames);
    appendToArrays(lists, rowNames, extensionLists, names);
}

void DMMediaLoader::videoFileTypes(GrowStringArray& extensionLists, GrowStringArray* names) const
{
    std::vector<DMString> lists, rowNames;
    mediaLoaderVideoFileTypes(lists, &rowNames);
    appendToArrays(lists, rowNames, extensionLists, names);
}
