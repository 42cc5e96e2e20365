#pragma once
// The polymorphic metadata record an image owns; loaders attach their own subclass.

#include <cstdint>

class FlexImageMetadata {
public:
    FlexImageMetadata() = default;
    virtual ~FlexImageMetadata() = default;

    // A new copy of the same dynamic type, owned by the caller.
    virtual FlexImageMetadata* clone() const = 0;

    // The source's bits per sample as the loader recognised them (8 or 16), else 0.
    int32_t bitsPerSample = 0;

protected:
    FlexImageMetadata(const FlexImageMetadata&) = default;
    FlexImageMetadata& operator=(const FlexImageMetadata&) = default;
};
