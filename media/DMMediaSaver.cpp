#include "media/DMMediaSaver.h"

#include "media/MediaTypeRows.h"

namespace {

const MediaTypeRow kVideoSaveTypes[] = {
    {"h.264 (mov)", "mov"},
    {"h.264 (m4v)", "m4v"},
    {"h.264 (mp4)", "mp4"},
};

void appendVideoSaveOptions(std::vector<SaveTypeOptions>* options)
{
    if (!options)
        return;
    for (size_t i = 0; i < sizeof kVideoSaveTypes / sizeof kVideoSaveTypes[0]; ++i)
        options->push_back(SaveTypeOptions{1, 8, 1});
}

} // namespace

bool DMMediaSaver::needsAudio() const { return audioTime().seconds() < videoTime().seconds(); }

bool DMMediaSaver::audioCaughtUp() const { return audioTime().seconds() >= videoTime().seconds(); }

void DMMediaSaver::videoSaveTypes(std::vector<DMString>& extensionLists, std::vector<DMString>* names,
                                  std::vector<SaveTypeOptions>* options) const
{
    appendMediaTypeRows(kVideoSaveTypes, extensionLists, names);
    appendVideoSaveOptions(options);
}

void DMMediaSaver::videoSaveTypes(GrowStringArray& extensionLists, GrowStringArray* names,
                                  std::vector<SaveTypeOptions>* options) const
{
    appendMediaTypeRows(kVideoSaveTypes, extensionLists, names);
    appendVideoSaveOptions(options);
}
