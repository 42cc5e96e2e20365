#pragma once
// The camera looks' base: a look is an effect with only "Amount" and "Remix" that renders
// by building ordinary effects on the stack, with every value computed from those two, and
// running them one after the other on the image.

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/ColorRGBA.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/Curve.h"
#include "mods/ImageMod.h"
#include "mods/tone_color/StageRows.h"
#include "mods/tone_color/ToneKernels.h"
#include "platform/Parallel.h"

class ImageModStyle : public ImageMod {
public:
    int32_t kind() const override;

protected:
    // "Amount" 0..1 (shown 0..100) and "Variation" (shown as "Remix", unlimited); the label is
    // the name followed by " Camera".
    ImageModStyle(const char* name, const char* description, int32_t version, float amount = 1.0f,
                  float remix = 0.0f);
};

// Receives a look's stages in recipe order. A stage lives on the look's stack only for the
// call; a sink that keeps it must copy it.
class StageSink {
public:
    virtual ~StageSink() = default;
    // Limits the stage's Float entries to the ranges they accept, then hands it on. Within
    // Amount 0..1 no recipe leaves those ranges; an Amount a filter file put beyond them
    // would otherwise drive a stage past what its formulas are defined for (an exposure below
    // 0, a contrast above 2) and give infinite samples.
    void operator()(ImageMod& stage, const ApplyContext* context);

protected:
    virtual void run(ImageMod& stage, const ApplyContext* context) = 0;
    // A sink that inspects the values as the recipe computed them turns the limiting off.
    bool limitsValues = true;
};

// Renders each stage it receives on one image, with the stage's render of that sample type.
template <typename T>
class StageRenderer : public StageSink {
public:
    explicit StageRenderer(ImageBuffer<T>& image) : image(image) {}

protected:
    void run(ImageMod& stage, const ApplyContext* context) override
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            stage.render8(image, context);
        else
            stage.renderFloat(image, context);
    }

private:
    ImageBuffer<T>& image;
};

namespace style {

// The look's Amount and Remix as its recipe uses them. Amount: entry 0 when it holds a
// Float, else 0. Remix: entry 1 when it holds a finite Float, else 0 (a damaged value has no
// phase). False when the Amount leaves the image alone: 0 or not a number.
bool readValues(const ImageMod& look, float& amount, float& remix);

// A phase computed in double precision, rounded to a float. A Remix near the end of the
// float range can carry the phase past it; such a phase counts as 0, since a cosine of an
// infinity has no value.
inline float phase(double value)
{
    const float e = static_cast<float>(value);
    return std::isfinite(e) ? e : 0.0f;
}
// The same for a phase formed in single precision.
inline float phaseF(float value) { return std::isfinite(value) ? value : 0.0f; }

// cos(k e + phi) in double precision, e widened.
inline double c(float e, double k, double phi = 0.0) { return std::cos(static_cast<double>(e) * k + phi); }

// x in double precision, handed on as a float.
inline float f(double x) { return static_cast<float>(x); }

// (t - 1) a + 1 in single precision: a factor whose neutral value is 1, faded by Amount.
inline float fadeFactor(float t, float a) { return (t - 1.0f) * a + 1.0f; }

// The colour with its hue replaced (wrapped into 0..360), saturation and value kept.
ColorRGBA withHue(ColorRGBA colour, float hue);
// The colour with its hue shifted by the given degrees.
ColorRGBA withHueShift(ColorRGBA colour, float degrees);

// The remainder of a float product divided by 10000, keeping the sign (a grain offset that
// moves with the phase); a product beyond the float range has none and gives 0.
inline float offsetRemainder(float product)
{
    return std::isfinite(product) ? std::fmod(product, 10000.0f) : 0.0f;
}

// The curve of the point text with one point changed by change(point), table rebuilt.
template <typename Change>
Curve curveWith(const char* text, int index, Change&& change)
{
    Curve curve(text);
    if (CurvePoint* p = curve.pointAt(index)) {
        change(*p);
        curve.update();
    }
    return curve;
}

// Rows of the fused blocks: about 256 KB of samples, which stay in a core's cache while
// every stage of a run changes them.
int fusedBlockRows(int width, int channels, size_t sampleSize);

// Renders the look's recipe on the image. A run of stages whose renders are prepared rows
// (RowStage) goes over the image once, block by block, every stage of the run changing a
// block before the next block starts: each pixel gets the stages in recipe order as when
// they run one after the other, and the image is read from memory once instead of once per
// stage. Any other stage (one that reads neighbours or the whole image) renders the whole
// image at its turn, after the run before it. With a mask every stage renders on its own:
// a selector may read the image around a pixel as the stages before left it.
template <typename T>
class FusedStageRenderer : public StageSink {
public:
    explicit FusedStageRenderer(ImageBuffer<T>& image) : image(image) {}

    // Runs the stages still waiting.
    void finish()
    {
        if (pending.size() == 1) {
            tone::runRows(pending.front().get(), image);
        } else if (!pending.empty()) {
            const int rows = fusedBlockRows(image.width, image.fPixelWidth, sizeof(T));
            const int count = (image.height + rows - 1) / rows;
            const auto block = [&](int k) {
                const int first = k * rows;
                const int last = image.height - first > rows ? first + rows : image.height;
                for (const std::unique_ptr<StageRows<T>>& stage : pending)
                    stage->run(image, first, last);
            };
            if (platform::hardwareConcurrency() <= 1 || platform::serialForced()) {
                for (int k = 0; k < count; ++k)
                    block(k);
            } else {
                platform::parallelFor(0, count, block);
            }
        }
        pending.clear();
    }

protected:
    void run(ImageMod& stage, const ApplyContext* context) override
    {
        const RowStage* rows = dynamic_cast<const RowStage*>(&stage);
        if (rows && rows->rendersAsRows() && image.data && image.width >= 1 && image.height >= 1 && !tone::maskOf(context)) {
            if (std::unique_ptr<StageRows<T>> prepared = rows->prepareRows(image, context))
                pending.push_back(std::move(prepared));
            return;
        }
        finish();
        tone::renderStep(stage, image, context);
    }

private:
    ImageBuffer<T>& image;
    std::vector<std::unique_ptr<StageRows<T>>> pending;
};

template <typename Look, typename T>
void renderStages(const Look& look, ImageBuffer<T>& image, const ApplyContext* context)
{
    FusedStageRenderer<T> renderer(image);
    look.runStages(renderer, context);
    renderer.finish();
}

} // namespace style
