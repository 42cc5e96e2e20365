/*
 * Gives tests mods, masks and borders whose arithmetic is simple enough to predict by hand. A
 * render call first snapshots its image and context into the log, if there is one, and only then
 * touches pixels, so a record shows what the mod received. Tests read the log back as names in
 * call order, with analysis and render calls separated. The two small image helpers supply
 * repeatable input and an exact comparison of the results.
 */
#pragma once
// Small mods for the pipeline and output-render tests: they record every call in a shared
// log (clones share it) and change pixels in an order-dependent way.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"
#include "mods/ImageModSelector.h"
#include "mods/ModParameter.h"

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// A snapshot of one call. The mask and geometry pointers are borrowed from the context, not owned,
// so after the call they serve to check identity and should not be followed unless the test keeps
// the objects alive.
struct RenderRecord {
    std::string name;
    bool analysis = false;  // analyzeFloat rather than renderFloat
    float firstSample = 0;  // sample 0 of pixel (0, 0) when called
    int width = 0;
    int height = 0;
    int channels = 0;
    float scale = 0;
    int passIndex = 0;
    const ImageModSelector* mask = nullptr;
    bool maskIsArray = false;
    int maskCount = 0; // selectors in the mask: 0, 1, or the array's count
    const RenderGeometry* geometry = nullptr;
    int contextValue = 0;
};

struct RenderLog {
    std::vector<RenderRecord> records;
    // Names appear in call order and repeat when a mod is called more than once, so a test can
    // compare the list with the expected sequence.
    std::vector<std::string> renders() const
    {
        std::vector<std::string> names;
        for (const RenderRecord& r : records)
            if (!r.analysis)
                names.push_back(r.name);
        return names;
    }
    std::vector<std::string> analyses() const
    {
        std::vector<std::string> names;
        for (const RenderRecord& r : records)
            if (r.analysis)
                names.push_back(r.name);
        return names;
    }
};

// Must run before the caller changes the image, or firstSample would show the mod's own output
// instead of its input. A null context leaves the record's context fields at their defaults.
inline RenderRecord makeRecord(const std::string& name, const FloatImage& image,
                               const ApplyContext* context, bool analysis)
{
    RenderRecord r;
    r.name = name;
    r.analysis = analysis;
    r.firstSample = image.data ? image.data[0] : 0.0f;
    r.width = image.width;
    r.height = image.height;
    r.channels = image.fPixelWidth;
    r.scale = image.scale;
    if (context) {
        r.passIndex = context->passIndex;
        r.mask = context->mask;
        r.geometry = context->geometry;
        r.contextValue = context->contextValue;
        // The cast of a null mask yields null, so that case falls to the else branch and counts 0.
        // A plain selector counts 1, and an array holding two selectors counts 2.
        if (auto* array = dynamic_cast<const ImageModSelectorPointerArray*>(context->mask)) {
            r.maskIsArray = true;
            r.maskCount = array->selectors.count;
        } else {
            r.maskCount = context->mask ? 1 : 0;
        }
    }
    return r;
}

// sample = sample * 0.75 + value + x * 0.01 on the colour samples, mixed through its mask.
// Options: needs analysis (records the analysis call), throws from its render, passes.
class FakeMod : public ImageMod {
public:
    std::shared_ptr<RenderLog> log;
    bool analysing = false;
    int throwKind = 0; // 1: std::bad_alloc, 2: std::runtime_error
    int passes = 1;
    std::function<void()> onRender; // run at the start of each render, shared by clones

    FakeMod(const std::string& name = "fake", float value = 0.0f,
            std::shared_ptr<RenderLog> log = nullptr)
        : ImageMod(GrowString(name.c_str()), GrowString("")), log(std::move(log))
    {
        // This becomes parameter 0, the index that value() and setValue() rely on; a parameter
        // added before it would break both.
        ModParameter entry(GrowString("Value"));
        entry.setFloat(value, -1000.0f, 1000.0f, false, false);
        addParameter(entry);
    }

    float value() const { return floatParameterValue(*parameters[0]); }
    void setValue(float v)
    {
        // The new value is stored before parameterChanged is told, so whatever reacts to the
        // change reads the current number.
        parameters[0]->asFloat()->value = v;
        parameterChanged(0);
    }

    // The new object starts with value 0 and no log; it joins the shared log and takes over the
    // options through copyFrom.
    ImageMod* createInstance() const override { return new FakeMod(name.c_str(), 0.0f, nullptr); }
    void copyFrom(const ImageMod& other) override
    {
        // The base copy comes first, then the fields added here. The cast below requires other to
        // be a FakeMod or a class derived from it. Copying the shared pointer makes both objects
        // append to one log.
        ImageMod::copyFrom(other);
        const auto& o = static_cast<const FakeMod&>(other);
        log = o.log;
        analysing = o.analysing;
        throwKind = o.throwKind;
        passes = o.passes;
        onRender = o.onRender;
    }
    bool needsAnalysis() const override { return analysing; }
    int32_t passCount() const override { return passes; }
    void analyzeFloat(FloatImage& image, const ApplyContext* context) override
    {
        // Analysis leaves the pixels alone and only adds a record.
        if (log)
            log->records.push_back(makeRecord(name.c_str(), image, context, true));
    }
    void renderFloat(FloatImage& image, const ApplyContext* context) override
    {
        // Logged before the hook and the throws, so a render that fails still leaves its record.
        if (log)
            log->records.push_back(makeRecord(name.c_str(), image, context, false));
        if (onRender)
            onRender();
        // Either exception leaves before the pixel loop, so this mod has not altered the image
        // when the caller catches it.
        if (throwKind == 1)
            throw std::bad_alloc();
        if (throwKind == 2)
            throw std::runtime_error("fake failure");
        // Scaling before adding makes the order visible: at x = 0 a sample of 100 through values
        // 10 then 20 gives 85, then 83.75, but through 20 then 10 gives 95, then 81.25.
        const float v = value();
        const ImageModSelector* mask = context ? context->mask : nullptr;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                float* p = image.pixelAt(x, y);
                // Without a mask the effect applies in full. With m = 0.5, v = 0 and x = 0, a
                // sample of 100 becomes 50 + 37.5 = 87.5.
                const float m = mask ? mask->maskValueFloat(image, x, y) : 1.0f;
                for (int k = 0; k < image.colorChannels; ++k) {
                    const float effect = p[k] * 0.75f + v + float(x) * 0.01f;
                    p[k] = p[k] * (1.0f - m) + effect * m;
                }
            }
    }
};

// A mask that rises from 0 at the left edge to 1 at the right, scaled by its value.
class FakeSelector : public ImageModSelector {
public:
    std::shared_ptr<RenderLog> log;
    // Set by prepareMask and not carried over by copyFrom, so a clone needs its own prepareMask
    // call before its ramp is right.
    int preparedWidth = 0;

    FakeSelector(const std::string& name = "mask", float strength = 1.0f,
                 std::shared_ptr<RenderLog> log = nullptr)
        : ImageModSelector(GrowString(name.c_str()), GrowString("")), log(std::move(log))
    {
        ModParameter entry(GrowString("Strength"));
        entry.setFloat(strength, 0.0f, 1.0f, true, true);
        addParameter(entry);
    }

    ImageMod* createInstance() const override { return new FakeSelector(name.c_str(), 1.0f, nullptr); }
    void copyFrom(const ImageMod& other) override
    {
        ImageMod::copyFrom(other);
        log = static_cast<const FakeSelector&>(other).log;
    }
    void prepareMask(const MaskTarget& image, const ApplyContext*) override
    {
        preparedWidth = image.width;
    }
    float maskValueFloat(const FloatImage&, int32_t x, int32_t, const RenderGeometry*) const override
    {
        const float strength = floatParameterValue(*parameters[0]);
        // With width 5 and strength 1, x = 2 gives 2 / 4 = 0.5 and x = 4 gives 1. A width of 1, or
        // a mask not yet prepared, returns the plain strength and avoids dividing by zero.
        return preparedWidth > 1 ? strength * float(x) / float(preparedWidth - 1) : strength;
    }
    void renderFloat(FloatImage& image, const ApplyContext* context) override
    {
        // Rendering a selector directly only records the call; its effect comes through
        // maskValueFloat.
        if (log)
            log->records.push_back(makeRecord(name.c_str(), image, context, false));
    }
};

// A border: kind 1, darkens a one-pixel frame by its value.
class FakeBorder : public FakeMod {
public:
    FakeBorder(const std::string& name = "border", float value = 0.0f,
               std::shared_ptr<RenderLog> log = nullptr)
        : FakeMod(name, value, std::move(log))
    {
    }
    // Overridden so that a clone is again a border; the inherited copyFrom then fills in the log
    // and options.
    ImageMod* createInstance() const override { return new FakeBorder(name.c_str(), 0.0f, nullptr); }
    int32_t kind() const override { return KindBorder; }
    int32_t stage() const override { return StageOutput; }
    // Replaces the base render entirely: the mask is recorded but not mixed in, and onRender and
    // throwKind are not consulted.
    void renderFloat(FloatImage& image, const ApplyContext* context) override
    {
        if (log)
            log->records.push_back(makeRecord(name.c_str(), image, context, false));
        const float v = value();
        // One test covers all four sides, so a corner is darkened once. In a 3 x 3 image with
        // value 5, eight pixels lose 5 and the centre stays; results are not clamped and may go
        // below 0.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1)
                    for (int k = 0; k < image.colorChannels; ++k)
                        image.pixelAt(x, y)[k] -= v;
    }
};

// A test image with distinct samples everywhere.
inline FloatImage makeTestImage(int width, int height, int channels)
{
    FloatImage image(width, height, channels);
    // Pixel (2, 1) in channel 1 gets 14 + 13 + 29 = 56. Sums wrap at 256, so x = 40 in row 0,
    // channel 0 gives 280 - 256 = 24, and a fourth channel is 200 throughout.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k)
                image.pixelAt(x, y)[k] =
                    k == 3 ? 200.0f : float((x * 7 + y * 13 + k * 29) % 256);
    return image;
}

// Samples must be exactly equal, with no tolerance, and a NaN makes the images differ. The shapes
// are checked first, so the loop stays within both buffers.
inline bool sameImage(const FloatImage& a, const FloatImage& b)
{
    if (a.width != b.width || a.height != b.height || a.fPixelWidth != b.fPixelWidth)
        return false;
    for (size_t i = 0; i < a.sampleCount(); ++i)
        if (a.data[i] != b.data[i])
            return false;
    return true;
}
