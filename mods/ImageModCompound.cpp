/*
 * Runs a list of child mods as one effect and blends the outcome with the untouched input by the
 * Amount entry. Both render entry points lead to one template, which renders the children in list
 * order on the same image, each seeing what the previous ones left. Selector children do their
 * work as masks for the mods to their right, combined with the mask the compound itself was given.
 * Other queries, such as margin, analysis and border search, are answered by asking the children,
 * which the compound owns. The helpers at the end walk plain mod lists and descend into compounds
 * where nesting matters.
 */
#include "mods/ImageModCompound.h"

#include <cstdint>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModSelector.h"
#include "platform/Parallel.h"

const ImageModCompound* asCompound(const ImageMod* mod)
{
    // The virtual kind call filters out most mods before the costlier dynamic_cast. A null mod
    // gives null, so callers may pass one.
    return mod && mod->kind() == KindCompound ? dynamic_cast<const ImageModCompound*>(mod) : nullptr;
}

ImageModCompound* asCompound(ImageMod* mod)
{
    return mod && mod->kind() == KindCompound ? dynamic_cast<ImageModCompound*>(mod) : nullptr;
}

namespace {

// The mix of a child's result with the compound's input, per sample type.
inline void mixSample(float& out, float kept, float a)
{
    out = (1.0f - a) * kept + a * out;
}

inline void mixSample(uint8_t& out, uint8_t kept, float a)
{
    // With kept = 200, out = 100 and a = 0.25 this gives 175. A negative amount can leave the
    // range: kept = 200, out = 0 and a = -0.5 gives 300, stored as 255.
    const float v = float(kept) * (1.0f - a) + float(out) * a;
    // An Amount read unclamped from a file can push the mix outside 0..255, or make it
    // NaN; converting such a value to a byte is undefined, so it is pinned to the range.
    // Values inside the range are truncated toward zero as usual.
    if (!(v >= 0.0f))
        out = 0;
    else if (v >= 255.0f)
        out = 255;
    else
        out = uint8_t(v);
}

template <typename T>
void renderChildren(ImageModCompound& compound, ImageBuffer<T>& image, const ApplyContext* context);

template <typename T>
void renderChild(ImageMod* child, ImageBuffer<T>& image, const ApplyContext* context);

// The two specializations choose the virtual render call by sample type, which lets renderChildren
// be written once.
template <>
void renderChild<float>(ImageMod* child, FloatImage& image, const ApplyContext* context)
{
    child->renderFloat(image, context);
}

template <>
void renderChild<uint8_t>(ImageMod* child, ByteImage& image, const ApplyContext* context)
{
    child->render8(image, context);
}

void captureIncoming(ImageModBitmapSelector& bitmap, ImageModSelector& mask, const FloatImage& image,
                     const RenderGeometry* geometry)
{
    bitmap.captureMaskFloat(mask, image, geometry);
}

void captureIncoming(ImageModBitmapSelector& bitmap, ImageModSelector& mask, const ByteImage& image,
                     const RenderGeometry* geometry)
{
    bitmap.captureMask8(mask, image, geometry);
}

template <typename T>
void renderChildren(ImageModCompound& compound, ImageBuffer<T>& image, const ApplyContext* context)
{
    // The Amount is found by position, so it must remain the first entry; without a float value
    // there, nothing is rendered.
    ModParameter* amountEntry = compound.parameterAt(0);
    const ImageModVariableDataFloat* amountValue = amountEntry ? amountEntry->asFloat() : nullptr;
    if (!amountValue)
        return;
    const float a = amountValue->value;
    // The mix would give back the input, so the children are neither prepared nor rendered.
    if (a == 0.0f)
        return;

    // The input is copied only when it will be mixed back in. From 1 upward there is no copy and
    // no mix, so the children's result stands as it is.
    ImageBuffer<T>* kept = a < 1.0f ? new ImageBuffer<T>(image) : nullptr;

    const ApplyContext incoming = context ? *context : ApplyContext{nullptr, nullptr, 0, 0};

    // Freeze the mask of the compound's position as it stands at its input.
    ImageModBitmapSelector* bitmap = nullptr;
    // A mask may depend on pixel colours, and the children are about to change those pixels.
    // Capturing it once gives each child the same outer mask, whatever the earlier children did.
    if (incoming.mask) {
        bitmap = new ImageModBitmapSelector();
        captureIncoming(*bitmap, *incoming.mask, image, incoming.geometry);
    }

    // Child selectors are prepared with the geometry but without the outer mask, which is joined
    // to them later, when a child is rendered.
    ApplyContext unmasked = incoming;
    unmasked.mask = nullptr;

    GrowArray<ImageMod*>& children = compound.children;
    for (int32_t i = 0; i < children.count; ++i) {
        ImageMod* child = children.items[i];
        // Preparation uses the image as the children to the left have left it. It happens before
        // the enabled test, so a disabled selector is prepared too. As selectors sit left of the
        // mods they mask, they are ready by the time those mods render.
        if (child->kind() == KindSelector) {
            if (auto* selector = dynamic_cast<ImageModSelector*>(child))
                selector->prepareMask(image, &unmasked);
        }
        if (!child->enabled)
            continue;

        GrowArray<ImageModSelector*> masks = selectorsLeftOf(children, i);
        // The outer mask goes first in the list, and a child with no selectors of its own is still
        // limited by it.
        if (bitmap)
            masks.insert(0, bitmap);

        ImageModSelectorPointerArray* combined = nullptr;
        // Copying the incoming context carries its geometry and contextValue through to the
        // children.
        ApplyContext childContext = incoming;
        childContext.passIndex = -1;
        if (masks.count == 0) {
            childContext.mask = nullptr;
        } else if (masks.count == 1) {
            childContext.mask = masks.items[0];
        } else {
            combined = new ImageModSelectorPointerArray();
            combined->selectors = masks;
            childContext.mask = combined;
        }
        renderChild<T>(child, image, &childContext);
        // Only the wrapper made for this child goes; the selectors it pointed to are still needed
        // by later children. Deleting null is harmless when no wrapper was made.
        delete combined;
    }

    // Has to wait until the loop ends, because each child's mask list points to this one bitmap.
    delete bitmap;

    if (kept) {
        // A child that resized the image (a border or size mod) leaves nothing to mix with.
        if (kept->width == image.width && kept->height == image.height && kept->fPixelWidth == image.fPixelWidth &&
            image.data && kept->data) {
            const int width = image.width;
            const int samplesPerRow = width * image.fPixelWidth;
            // Each call writes only its own row and reads the unchanged copy, so rows can run in
            // parallel in any order.
            auto mixRow = [&](int y) {
                T* out = image.row(y);
                const T* in = kept->row(y);
                for (int k = 0; k < samplesPerRow; ++k)
                    mixSample(out[k], in[k], a);
            };
            if (image.height == 1)
                mixRow(0);
            else
                platform::parallelFor(0, image.height, mixRow);
        }
        delete kept;
    }
}

} // namespace

ImageModCompound::ImageModCompound(const GrowString& name) : ImageMod(name, GrowString())
{
    ModParameter amount("Amount", true);
    amount.setFloat(1.0f, 0.0f, 1.0f, true, true);
    // The display settings have to be made on the template before addParameter, which stores a
    // copy; later changes through this pointer would not reach the entry. The stored 0 to 1 is
    // shown as 0 to 100.
    ImageModVariableDataFloat* f = amount.asFloat();
    f->displayMinimum = 0.0f;
    f->displayMaximum = 100.0f;
    f->useDisplayRange = true;
    f->tickCount = 10;
    addParameter(amount);
}

ImageModCompound::~ImageModCompound()
{
    for (int32_t i = 0; i < children.count; ++i)
        delete children.items[i];
    children.clear();
}

bool ImageModCompound::needsAnalysis() const
{
    for (int32_t i = 0; i < children.count; ++i)
        if (children.items[i]->needsAnalysis())
            return true;
    return false;
}

// Children are paired by position and copied into the existing objects, so the two compounds
// should have the same child structure, as createInstance provides. A source that is not a
// compound, or is this one, changes nothing. The base call then copies the compound's own entries
// and switches.
void ImageModCompound::copyFrom(const ImageMod& other)
{
    const ImageModCompound* source = asCompound(&other);
    if (!source || source == this)
        return;
    const int32_t common = children.count < source->children.count ? children.count : source->children.count;
    for (int32_t i = 0; i < common; ++i)
        children.items[i]->copyFrom(*source->children.items[i]);
    ImageMod::copyFrom(other);
}

// Takes the first entry whatever its name, in line with renderChildren.
ModParameter* ImageModCompound::amountParameter()
{
    return firstParameter();
}

// Takes the largest child margin, not the sum: children needing 4, 9 and 2 give 9, and an empty
// compound gives 0.
int32_t ImageModCompound::tileMargin(int32_t width, int32_t height, float scale) const
{
    int32_t margin = 0;
    for (int32_t i = 0; i < children.count; ++i) {
        const int32_t m = children.items[i]->tileMargin(width, height, scale);
        if (m > margin)
            margin = m;
    }
    return margin;
}

ImageMod* ImageModCompound::createInstance() const
{
    // The name given here is temporary and is replaced below.
    auto* copy = new ImageModCompound("Compound Filter");
    for (int32_t i = 0; i < children.count; ++i) {
        ImageMod* child = children.items[i]->createInstance();
        if (!child)
            continue;
        copy->children.push(child);
        // The children arrive with their current state, while the compound's own Amount and
        // switches keep their defaults until copyFrom is called on the result.
        child->copyFrom(*children.items[i]);
    }
    copy->name = name;
    copy->labelText = name;
    // Set here because copyFrom does not transfer the path.
    copy->filterPath = filterPath;
    return copy;
}

void ImageModCompound::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderChildren(*this, image, context);
}

void ImageModCompound::render8(ByteImage& image, const ApplyContext* context)
{
    renderChildren(*this, image, context);
}

// Gathers the entries of nested compounds too, since the call is virtual. The children still own
// them, so the list must not outlive the children.
GrowArray<ModParameter*> ImageModCompound::variationParameters()
{
    GrowArray<ModParameter*> list;
    for (int32_t i = 0; i < children.count; ++i)
        list.append(children.items[i]->variationParameters());
    return list;
}

ImageMod* ImageModCompound::findBorder()
{
    // Searches from the end, so the last border in the list wins, including one inside a nested
    // compound. Null means there is none at any depth.
    for (int32_t i = children.count - 1; i >= 0; --i) {
        ImageMod* child = children.items[i];
        if (child->kind() == KindBorder)
            return child;
        if (ImageMod* border = child->findBorder())
            return border;
    }
    return nullptr;
}

GrowString ImageModCompound::sourcePath() const
{
    return filterPath;
}

// Child order matters, and the counts are compared first so that the paired indexing stays in
// range. The source path plays no part.
bool ImageModCompound::equals(const ImageMod& other) const
{
    const ImageModCompound* o = asCompound(&other);
    if (!o || o->children.count != children.count)
        return false;
    for (int32_t i = 0; i < children.count; ++i)
        if (!children.items[i]->equals(*o->children.items[i]))
            return false;
    return ImageMod::equals(other);
}

// Detaches the mod at any depth without deleting it, so the caller becomes responsible for it.
// False means it was not found.
bool ImageModCompound::removeModRecursive(ImageMod* mod)
{
    bool removed = false;
    for (int32_t i = 0; i < children.count;) {
        ImageMod* child = children.items[i];
        // The recursive call stands left of the ||, so it still runs after an earlier match.
        if (ImageModCompound* nested = asCompound(child))
            removed = nested->removeModRecursive(mod) || removed;
        if (child == mod) {
            children.removeAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

// ---- list helpers ----

void flattenModList(const GrowArray<ImageMod*>& list, GrowArray<ImageMod*>& out)
{
    // A compound is replaced by its children, in order and at any depth, and does not appear
    // itself, so its Amount and enabled switch are lost to the reader of the result. Results are
    // added to whatever out already holds.
    for (int32_t i = 0; i < list.count; ++i) {
        ImageMod* mod = list.items[i];
        if (const ImageModCompound* compound = asCompound(mod))
            flattenModList(compound->children, out);
        else
            out.push(mod);
    }
}

GrowArray<ImageMod*> sortModsByStage(const GrowArray<ImageMod*>& list)
{
    GrowArray<ImageMod*> sorted;
    // One pass per stage keeps the list order within a stage: stages 1, 0, 1 come out as the
    // second, first and third mod. A mod reporting a stage outside this range would be dropped.
    for (int32_t stage = StageCrop; stage <= StageOutput; ++stage)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.items[i]->stage() == stage)
                sorted.push(list.items[i]);
    return sorted;
}

// Depth-first search: a compound's own tag is tested before its children's, and the first match in
// list order is returned, or null.
ImageMod* findModByTag(const GrowArray<ImageMod*>& list, int32_t tag)
{
    for (int32_t i = 0; i < list.count; ++i) {
        ImageMod* mod = list.items[i];
        if (mod->hasRoleTag(tag))
            return mod;
        if (const ImageModCompound* compound = asCompound(mod))
            if (ImageMod* found = findModByTag(compound->children, tag))
                return found;
    }
    return nullptr;
}

GrowArray<ImageModSelector*> selectorsLeftOf(GrowArray<ImageMod*> list, int32_t position)
{
    GrowArray<ImageModSelector*> found;
    if (position < 0 || position >= list.count)
        return found;
    int32_t first = position;
    // Walks back over the unbroken run of selectors directly before the position. Disabled ones do
    // not end the run but are skipped below. For selector A, effect, selector B, disabled selector
    // C, effect, position 4 yields only B, because the first effect shuts A out.
    while (first > 0 && list.items[first - 1]->kind() == KindSelector)
        --first;
    for (int32_t i = first; i < position; ++i) {
        ImageMod* mod = list.items[i];
        if (!mod->enabled)
            continue;
        if (auto* selector = dynamic_cast<ImageModSelector*>(mod))
            found.push(selector);
    }
    return found;
}
