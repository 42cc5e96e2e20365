#pragma once
// Small fake effects and masks that the effect-model tests render and compare.

#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ImageModSelector.h"

namespace modfakes {

// Sets every colour sample to "Target", mixed with the input by the mask strength.
class SetMod : public ImageMod {
public:
    int renders = 0;
    float lastMask = -1.0f; // the strength seen at pixel (0, 0) in the last render

    explicit SetMod(float target = 200.0f, const char* name = "Fake Set") : ImageMod(name, "")
    {
        ModParameter t("Target", true);
        t.setFloat(target, 0.0f, 255.0f, true, true);
        addParameter(t);
    }
    ImageMod* createInstance() const override { return new SetMod(); }

    template <typename T>
    void paint(ImageBuffer<T>& image, const ApplyContext* context, bool byte)
    {
        ++renders;
        const float target = floatParameterValue(*parameters.items[0]);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                float m = 1.0f;
                if (context && context->mask) {
                    if constexpr (sizeof(T) == 1)
                        m = context->mask->maskValue8(image, x, y, context->geometry);
                    else
                        m = context->mask->maskValueFloat(image, x, y, context->geometry);
                }
                if (x == 0 && y == 0)
                    lastMask = m;
                T* p = image.pixelAt(x, y);
                for (int k = 0; k < image.colorChannels; ++k) {
                    const float v = float(p[k]) * (1.0f - m) + target * m;
                    p[k] = byte ? T(int(v)) : T(v);
                }
            }
        }
    }
    void renderFloat(FloatImage& image, const ApplyContext* context) override { paint(image, context, false); }
    void render8(ByteImage& image, const ApplyContext* context) override { paint(image, context, true); }
};

// A mask answering "Value" everywhere, from what prepareMask cached.
class ConstMask : public ImageModSelector {
public:
    float cached = -1.0f;
    int prepares = 0;

    explicit ConstMask(float value = 1.0f) : ImageModSelector("Fake Mask", "")
    {
        ModParameter v("Value", true);
        v.setFloat(value, 0.0f, 1.0f, true, true);
        addParameter(v);
        addPreviewColorParameter();
    }
    ImageMod* createInstance() const override { return new ConstMask(); }
    void prepareMask(const MaskTarget&, const ApplyContext*) override
    {
        ++prepares;
        cached = floatParameterValue(*parameters.items[0]);
    }
    float maskValue8(const ByteImage&, int32_t, int32_t, const RenderGeometry*) const override { return cached; }
    float maskValueFloat(const FloatImage&, int32_t, int32_t, const RenderGeometry*) const override
    {
        return cached;
    }
};

// A mask whose strength is the pixel's first sample / 255: it follows the image.
class SampleMask : public ImageModSelector {
public:
    SampleMask() : ImageModSelector("Fake Sample Mask", "") {}
    ImageMod* createInstance() const override { return new SampleMask(); }
    float maskValue8(const ByteImage& image, int32_t x, int32_t y, const RenderGeometry*) const override
    {
        return image.pixelAt(x, y)[0] / 255.0f;
    }
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y, const RenderGeometry*) const override
    {
        return image.pixelAt(x, y)[0] / 255.0f;
    }
};

// A plain mod with a chosen stage, kind, role tag and margin; it keeps its version in
// clones through setVersion the way versioned effects do.
class TaggedMod : public ImageMod {
public:
    int32_t stageValue;
    int32_t kindValue;
    int32_t margin = 0;
    int32_t versionCalls = 0;

    TaggedMod(const char* name, int32_t stage = StageEffect, int32_t kind = KindEffect)
        : ImageMod(name, ""), stageValue(stage), kindValue(kind)
    {
    }
    ImageMod* createInstance() const override
    {
        auto* m = new TaggedMod(name.c_str(), stageValue, kindValue);
        m->margin = margin;
        m->roleTags = roleTags;
        m->setVersion(version);
        return m;
    }
    int32_t stage() const override { return stageValue; }
    int32_t kind() const override { return kindValue; }
    int32_t tileMargin(int32_t, int32_t, float) const override { return margin; }
    void setVersion(int32_t v) override
    {
        ++versionCalls;
        ImageMod::setVersion(v);
    }
    ImageMod* findBorder() override { return kindValue == KindBorder ? this : nullptr; }
};

// A mod with several kinds of entries, for comparing and copying.
class RichMod : public ImageMod {
public:
    int32_t changedIndex = -1;
    int32_t changes = 0;

    explicit RichMod(int entries = 3) : ImageMod("Fake Rich", "Rich Label")
    {
        if (entries > 0) {
            ModParameter a("Amount", true);
            a.setFloat(0.5f, 0.0f, 1.0f, true, true);
            a.tooltip = "How much";
            a.hints.push("drawpointswithline");
            addParameter(a);
        }
        if (entries > 1) {
            ModParameter c("Method", true);
            c.value = new ImageModVariableDataChoice(GrowStringArray{"Normal", "Inverted"}, 0, -1, true);
            addParameter(c);
        }
        if (entries > 2) {
            ModParameter k("Color", true);
            k.setColor(ColorRGBA(10.0f, 20.0f, 30.0f, 255.0f));
            addParameter(k);
        }
        for (int i = 3; i < entries; ++i) {
            ModParameter extra(GrowString("Extra ") + i, true);
            extra.setFloat(float(i), 0.0f, 100.0f, true, true);
            addParameter(extra);
        }
    }
    ImageMod* createInstance() const override { return new RichMod(parameters.count); }
    void parameterChanged(int32_t index) override
    {
        changedIndex = index;
        ++changes;
    }
};

// Owns two entries; stands in for an effect that another effect embeds.
class InnerMod : public ImageMod {
public:
    InnerMod() : ImageMod("Fake Inner", "")
    {
        ModParameter w("Width", true);
        w.setFloat(3.0f, 0.0f, 10.0f, true, true);
        addParameter(w);
        ModParameter h("Height", true);
        h.setFloat(2.0f, 0.0f, 10.0f, true, true);
        addParameter(h);
    }
    ImageMod* createInstance() const override { return new InnerMod(); }
};

// Embeds an InnerMod and lists its two entries after its own one, as linked entries.
class OuterMod : public ImageMod {
public:
    InnerMod inner;

    OuterMod() : ImageMod("Fake Outer", "")
    {
        ModParameter angle("Angle", true);
        angle.setFloat(0.0f, -45.0f, 45.0f, true, true);
        addParameter(angle);
        for (int32_t i = 0; i < inner.parameters.count; ++i) {
            parameters.push(inner.parameters.items[i]);
            linkedParameters.push(inner.parameters.items[i]);
        }
    }
    ImageMod* createInstance() const override { return new OuterMod(); }
};

// A mod that lists entries of a mod living elsewhere (not a member).
class BorrowingMod : public ImageMod {
public:
    explicit BorrowingMod(ImageMod& owner) : ImageMod("Fake Borrowing", "")
    {
        ModParameter own("Own", true);
        own.setFloat(1.0f, 0.0f, 1.0f, true, true);
        addParameter(own);
        for (int32_t i = 0; i < owner.parameters.count; ++i) {
            parameters.push(owner.parameters.items[i]);
            linkedParameters.push(owner.parameters.items[i]);
        }
    }
    ImageMod* createInstance() const override { return nullptr; }
};

// Images with every sample set to one value.
inline ByteImage byteImage(int w, int h, int channels, uint8_t v)
{
    ByteImage image(w, h, channels);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = v;
    return image;
}

inline FloatImage floatImage(int w, int h, int channels, float v)
{
    FloatImage image(w, h, channels);
    for (size_t i = 0; i < image.sampleCount(); ++i)
        image.data[i] = v;
    return image;
}

} // namespace modfakes
