/*
 * Carries photo properties between a file and an image as a plain list of values whose meaning
 * comes only from position. Reading and writing both walk the same constant name list, so index i
 * refers to the same property in each direction.
 */
#include "media/MultiImageLoaderSaverMetadata.h"

#include <cstring>

#include "media/MediaInfo.h"
#include "platform/PhotoProperties.h"

MultiImageLoaderSaverMetadata::~MultiImageLoaderSaverMetadata()
{
    clear();
}

FlexImageMetadata* MultiImageLoaderSaverMetadata::clone() const
{
    return new MultiImageLoaderSaverMetadata(*this);
}

void MultiImageLoaderSaverMetadata::clear()
{
    values.clear();
}

const GrowArray<const char*>& photoPropertyNames()
{
    // A function-local static: its first use from two threads at once builds it once
    // and the second waits for it.
    static const GrowArray<const char*> names = [] {
        GrowArray<const char*> list;
        // The temporary vector lives until the loop ends; the pointers kept from it refer to
        // string literals and outlast it.
        for (const char* name : fullPropertyNameList()) {
            // 13 is the length of "System.Photo.", so GPS names are left out.
            if (std::strncmp(name, "System.Photo.", 13) != 0)
                continue;
            list.push(name);
            if (std::strcmp(name, "System.Photo.MeteringModeText") == 0) {
                list.push("System.Photo.Orientation");
                list.push("System.Photo.OrientationText");
            }
        }
        return list;
    }();
    return names;
}

void readPhotoMetadata(MultiImageLoaderSaverMetadata& metadata, const platform::PhotoPropertyReader& reader)
{
    const GrowArray<const char*>& names = photoPropertyNames();
    metadata.clear();
    for (int i = 0; i < names.count; ++i) {
        platform::PropertyValue value;
        // A fresh value is pushed even when nothing was found, which keeps later values aligned
        // with their names.
        reader.get(names[i], value);
        metadata.values.push(value);
    }
}

void writePhotoMetadata(const MultiImageLoaderSaverMetadata& metadata, platform::PhotoPropertyWriter& writer)
{
    const GrowArray<const char*>& names = photoPropertyNames();
    if (metadata.values.count == 0 || metadata.values.count != names.count)
        return;
    for (int i = 0; i < names.count; ++i)
        writer.set(names[i], metadata.values[i]);
}
