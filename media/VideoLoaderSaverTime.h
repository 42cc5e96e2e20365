#pragma once
// A media time: count / scale seconds. Frames, audio blocks and durations of the
// media reader and the video writer carry it; signals carry it across threads.

#include <cstdint>

#include <QMetaType>

struct VideoLoaderSaverTime {
    uint64_t count = 0;
    int32_t scale = 30000;

    // count / scale in double precision; 0 for a scale that is not above 0.
    double seconds() const { return scale > 0 ? double(count) / double(scale) : 0.0; }
};

Q_DECLARE_METATYPE(VideoLoaderSaverTime)

// Registers the type under the name "VideoLoaderSaverTime" so queued signals can carry
// it; returns its meta-type id. Repeating the call is harmless.
int registerVideoLoaderSaverTimeType();
