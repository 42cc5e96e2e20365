#pragma once
// The photo properties an image loaded by the loader-saver object carries with it, one
// value per name of photoPropertyNames, and their reading and writing by name.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "media/FlexImageMetadata.h"
#include "platform/PropertyValue.h"

namespace platform {
class PhotoPropertyReader;
class PhotoPropertyWriter;
}

class MultiImageLoaderSaverMetadata : public FlexImageMetadata {
public:
    MultiImageLoaderSaverMetadata() = default;
    ~MultiImageLoaderSaverMetadata() override;

    // A new record with copies of every value and the same bits per sample.
    FlexImageMetadata* clone() const override;
    // Drops every value: count and capacity become 0.
    void clear();

    // One value per name of photoPropertyNames, in that order.
    GrowArray<platform::PropertyValue> values;

protected:
    MultiImageLoaderSaverMetadata(const MultiImageLoaderSaverMetadata&) = default;
};

// The 85 names the loader-saver object keeps with an image: the photo names of
// fullPropertyNameList with the orientation pair after "System.Photo.MeteringModeText"
// and no GPS names. Filled once, on first use from any thread; never changes after.
const GrowArray<const char*>& photoPropertyNames();

// Clears the record, then reads one value per name (empty when the photo has none).
void readPhotoMetadata(MultiImageLoaderSaverMetadata& metadata, const platform::PhotoPropertyReader& reader);

// Hands every value to the writer under its name, in order, when the record holds one
// value per name; otherwise writes nothing. Refused values are skipped.
void writePhotoMetadata(const MultiImageLoaderSaverMetadata& metadata, platform::PhotoPropertyWriter& writer);
