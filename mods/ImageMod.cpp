/*
 * Supplies the default behaviour that concrete effects inherit or override, and manages the memory
 * of their settings. A mod holds heap-allocated parameter entries and the animators that drive
 * them during hover previews. A copy is made in two steps, createInstance for an object of the
 * right class and copyFrom for its state, and clone joins them. Animators write into entries, and
 * parameterChanged then lets a subclass refresh whatever it derives from them. Entries are
 * addressed by position here, so their order must agree between mods that are copied or compared.
 */
#include "mods/ImageMod.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "mods/Curve.h"
#include "mods/ImageModVarAnimator.h"

namespace {

// A period in frames from a quotient of seconds: truncated toward zero, with NaN and
// out-of-range quotients (a zero or absurd frame interval) kept inside int32.
int32_t truncatedFrames(float quotient)
{
    // NaN fails both range comparisons below, so without this test it would reach the cast, where
    // converting it to an integer is undefined.
    if (std::isnan(quotient))
        return 0;
    if (quotient >= 2147483520.0f) // the largest float below 2^31
        return std::numeric_limits<int32_t>::max();
    // -2^31 is exactly representable as a float and equals the int32 minimum, so the boundary
    // value itself loses nothing here.
    if (quotient <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(quotient);
}

bool sameHints(const GrowStringArray& a, const GrowStringArray& b)
{
    if (a.count != b.count)
        return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (!(a.items[i] == b.items[i]))
            return false;
    return true;
}

bool entriesRenderTheSame(const ModParameter& a, const ModParameter& b)
{
    if (!(a.name == b.name) || !(a.tooltip == b.tooltip) || !(a.caption() == b.caption()))
        return false;
    if (a.hoverPreview != b.hoverPreview || !sameHints(a.hints, b.hints))
        return false;
    if (a.value) {
        // The type is compared before equals, so equals is only handed a value of its own kind.
        if (!b.value || b.value->type() != a.value->type() || !a.value->equals(*b.value))
            return false;
    }
    return true;
}

} // namespace

ImageMod::ImageMod(const GrowString& name, const GrowString& label)
    : name(name), labelText(label.length() == 0 ? name : label)
{
}

ImageMod::~ImageMod()
{
    // Linked entries belong to a mod embedded in this one, which may already be gone:
    // take them out by pointer value alone, without touching them.
    for (int32_t l = 0; l < linkedParameters.count; ++l) {
        ModParameter* linked = linkedParameters.items[l];
        // The index stays put after a removal because the next entry moves into the freed slot.
        // What survives this pass is owned by this mod and can be deleted below.
        for (int32_t i = 0; i < parameters.count;) {
            if (parameters.items[i] == linked)
                parameters.removeAt(i);
            else
                ++i;
        }
    }
    for (int32_t i = 0; i < parameters.count; ++i)
        delete parameters.items[i];
    parameters.clear();
    linkedParameters.clear();
    for (int32_t i = 0; i < animators.count; ++i)
        delete animators.items[i];
    animators.clear();
}

ModParameter* ImageMod::addParameter(const ModParameter& parameterTemplate)
{
    // The entry gets its own heap allocation, so growing the array moves only pointers and leaves
    // the entries' addresses unchanged.
    ModParameter* entry = new ModParameter(parameterTemplate);
    parameters.push(entry);
    return entry;
}

void ImageMod::setInternalCurve(const Curve& curve)
{
    // Does nothing for a mod with fewer than two entries, as parameterAt returns null for a
    // position out of range.
    ModParameter* entry = parameterAt(1);
    if (!entry)
        return;
    entry->ensureCurve();
    Curve& target = entry->asCurve()->curve;
    // Saved first because the assignment below overwrites the whole curve, flag included. The
    // update call is needed only when putting the flag back changes the copied curve.
    const bool ownCyclic = target.cyclic;
    target = curve;
    if (target.cyclic != ownCyclic) {
        target.cyclic = ownCyclic;
        target.update();
    }
}

// Only the number of options matters: three options give the keys "0 1 2". The period drops any
// fraction, so a duration of 1.1 at an interval of 0.25 gives 4.4 and becomes 4 frames.
void ImageMod::addFloatAnimator(ModParameter* target, const GrowStringArray& options, float duration)
{
    GrowString keys;
    for (int32_t i = 0; i < options.count; ++i) {
        if (i > 0)
            keys += " ";
        keys += int(i);
    }
    const float quotient = duration / frameInterval();
    animators.push(new ImageModVarAnimatorFloat(target, keys, truncatedFrames(quotient)));
}

void ImageMod::addCurveAnimator(ModParameter* target, const GrowStringArray& texts, GrowArray<float>& durations)
{
    // A zero interval makes this infinite. A positive duration then ends as the int32 maximum, and
    // a zero duration gives NaN and ends as 0 frames.
    const float framesPerSecond = 1.0f / frameInterval();
    GrowArray<int32_t> periods;
    for (int32_t i = 0; i < durations.count; ++i)
        periods.push(truncatedFrames(framesPerSecond * durations.items[i]));
    durations.clear();
    animators.push(new ImageModVarAnimatorCurve(target, texts, periods));
}

bool ImageMod::needsAnalysis() const
{
    return false;
}

void ImageMod::reloadResources() {}

void ImageMod::releaseResources() {}

bool ImageMod::needsFullResolution() const
{
    return false;
}

// Copies state into an object that already has its entries. Animators, role tags, the frame
// interval and the prototype flag are left alone, so they must come from the constructor or
// createInstance.
void ImageMod::copyFrom(const ImageMod& other)
{
    if (&other == this)
        return;
    name = other.name;
    labelText = other.labelText;
    description = other.description;
    // Entries are paired by position and assigned in place, so pointers to them held by animators
    // or subclasses stay valid. Surplus entries on either side are ignored.
    const int32_t common = parameters.count < other.parameters.count ? parameters.count : other.parameters.count;
    for (int32_t i = 0; i < common; ++i)
        *parameters.items[i] = *other.parameters.items[i];
    enabled = other.enabled;
    pinned = other.pinned;
    // Stored directly, without calling setVersion. A class that reacts in setVersion must
    // therefore have received the version in createInstance.
    version = other.version;
    attributeKeys = other.attributeKeys;
    attributeValues = other.attributeValues;
    selected = other.selected;
}

// Returns the first entry with this exact name, or null when there is none, so callers must test
// the result.
ModParameter* ImageMod::amountParameter()
{
    for (int32_t i = 0; i < parameters.count; ++i)
        if (parameters.items[i]->name == GrowString("Amount"))
            return parameters.items[i];
    return nullptr;
}

int32_t ImageMod::stage() const
{
    return StageEffect;
}

int32_t ImageMod::tileMargin(int32_t, int32_t, float) const
{
    return 0;
}

void ImageMod::setVersion(int32_t newVersion)
{
    version = newVersion;
}

int32_t ImageMod::kind() const
{
    return KindEffect;
}

bool ImageMod::canDisable() const
{
    return true;
}

bool ImageMod::canRemove() const
{
    return true;
}

GrowString ImageMod::infoText() const
{
    return GrowString();
}

int32_t ImageMod::passCount() const
{
    return 1;
}

// By default analysis is a full render, so it changes the image in place just as renderFloat does.
void ImageMod::analyzeFloat(FloatImage& image, const ApplyContext* context)
{
    renderFloat(image, context);
}

void ImageMod::analyze8(ByteImage& image, const ApplyContext* context)
{
    render8(image, context);
}

void ImageMod::renderFloat(FloatImage&, const ApplyContext*) {}

void ImageMod::render8(ByteImage&, const ApplyContext*) {}

ModParameter* ImageMod::firstParameter()
{
    return parameters.count > 0 ? parameters.items[0] : nullptr;
}

// Works on whatever the virtual variationParameters returns, so a compound randomizes its
// children's entries through this same loop.
void ImageMod::randomizeVariation()
{
    GrowArray<ModParameter*> list = variationParameters();
    for (int32_t i = 0; i < list.count; ++i) {
        // glibc's rand() spans 0..2^31-1; its low 15 bits are the uniform 0..32767 draw.
        const int r = std::rand() & 0x7FFF;
        ModParameter* entry = list.items[i];
        entry->ensureFloat();
        // The draw r lowers the value from 5000 in steps of 0.01: r = 0 gives 5000, r = 100 gives
        // 4999 and r = 32767 gives 4672.33.
        entry->asFloat()->value = float(5000.0 - double(r % 1000000) * 0.01);
    }
}

void ImageMod::parameterChanged(int32_t) {}

// The list holds at most one entry, since the search stops at the first match; it is empty for a
// mod without one.
GrowArray<ModParameter*> ImageMod::variationParameters()
{
    GrowArray<ModParameter*> list;
    for (int32_t i = 0; i < parameters.count; ++i) {
        if (parameters.items[i]->name == GrowString("Variation")) {
            list.push(parameters.items[i]);
            break;
        }
    }
    return list;
}

ImageMod* ImageMod::findBorder()
{
    return nullptr;
}

GrowString ImageMod::label() const
{
    return labelText;
}

bool ImageMod::hasHoverPreview() const
{
    return true;
}

GrowString ImageMod::sourcePath() const
{
    return GrowString();
}

void ImageMod::reservedHook() {}

// Label, description, attributes and selection are left out of the comparison, although copyFrom
// carries them. The entry counts must match before the loop, which indexes both lists with the
// same position.
bool ImageMod::equals(const ImageMod& other) const
{
    if (!(name == other.name))
        return false;
    if (parameters.count != other.parameters.count)
        return false;
    if (enabled != other.enabled || pinned != other.pinned)
        return false;
    for (int32_t i = 0; i < parameters.count; ++i)
        if (!entriesRenderTheSame(*parameters.items[i], *other.parameters.items[i]))
            return false;
    return version == other.version;
}

bool ImageMod::hasAnimators() const
{
    return animators.count > 0;
}

float ImageMod::frameInterval() const
{
    return frameIntervalSeconds;
}

void ImageMod::applyAnimators(int32_t frame)
{
    for (int32_t i = 0; i < animators.count; ++i) {
        ImageModVarAnimator* animator = animators.items[i];
        animator->apply(frame);
        // An animator whose target is not among this mod's entries still runs, but yields -1 and
        // triggers no notification.
        const int32_t index = indexOfParameter(animator->target());
        if (index >= 0)
            parameterChanged(index);
    }
}

bool ImageMod::dependsOnFraming() const
{
    return false;
}

// Reading clears the flag, so one change is reported to one caller only; a second call returns
// false until the flag is set again.
bool ImageMod::takeLayoutChanged()
{
    const bool changed = layoutChanged;
    layoutChanged = false;
    return changed;
}

void ImageMod::storedTextRead(int32_t) {}

// Matches by address, not by name or value, so a copy of an entry is not found and gives -1.
int32_t ImageMod::indexOfParameter(const ModParameter* parameter) const
{
    for (int32_t i = 0; i < parameters.count; ++i)
        if (parameters.items[i] == parameter)
            return i;
    return -1;
}

bool ImageMod::hasRoleTag(int32_t tag) const
{
    for (int32_t i = 0; i < roleTags.count; ++i)
        if (roleTags.items[i] == tag)
            return true;
    return false;
}

// Returns null when createInstance does. The order matters: copyFrom fills entries that the new
// instance must already have.
ImageMod* ImageMod::clone() const
{
    ImageMod* copy = createInstance();
    if (copy)
        copy->copyFrom(*this);
    return copy;
}
