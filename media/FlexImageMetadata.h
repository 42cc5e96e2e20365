#pragma once
// The polymorphic metadata record an image owns; loaders attach their own subclass.

class FlexImageMetadata {
public:
    FlexImageMetadata() = default;
    virtual ~FlexImageMetadata() = default;

    // A new copy of the same dynamic type, owned by the caller.
    virtual FlexImageMetadata* clone() const = 0;

protected:
    FlexImageMetadata(const FlexImageMetadata&) = default;
    FlexImageMetadata& operator=(const FlexImageMetadata&) = default;
};
