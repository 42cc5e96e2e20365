// The font lists are shared by every Text Overlay and touched from more than one thread
// (the window builds mods, a batch or thumbnail worker reads filter files), so each use
// holds textOverlayFontLock. A render holds it only to look its font up.

#include "mods/utility/ImageModTextOverlay.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

#include "dunmarrow_std_core/data/Globals.h"
#include "dunmarrow_std_core/data/InstalledFonts.h"
#include "dunmarrow_std_core/data/PreferenceStore.h"
#include "dunmarrow_std_core/graphics/BlendModes.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageModSelector.h"
#include "mods/utility/DMTypeEngine.h"
#include "platform/Parallel.h"

namespace {

// Cap on the shared favourites; both updateFontChoicesLocked and loadFontSettings trim from the
// end, so the oldest entries drop out first.
constexpr int kMaxFavourites = 10;
// These are positions in the order of the constructor's addParameter calls, so moving or inserting
// a call there means renumbering here. Position 4, "Advanced Control", has no constant because it
// is reached through advancedControlEntry.
constexpr int kEditTextIndex = 0;
constexpr int kFontIndex = 1;
constexpr int kSizeIndex = 2;
constexpr int kColorIndex = 3;
constexpr int kAlignmentIndex = 5;
constexpr int kLineHeightIndex = 6;
constexpr int kOpacityIndex = 7;
constexpr int kBlendModeIndex = 8;
constexpr int kShadowStrengthIndex = 9;
constexpr int kShadowRadiusIndex = 10;
constexpr int kBoundsIndex = 11;

// A position or length from float arithmetic, truncated toward zero; NaN gives 0 and the
// range stays well inside int32 so that later differences cannot overflow.
int32_t truncatedInt(float v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for NaN and
    // for values outside int32; hence the tests come before the conversion.
    if (std::isnan(v))
        return 0;
    constexpr float limit = 1073741824.0f; // 2^30
    if (v >= limit)
        return 1 << 30;
    if (v <= -limit)
        return -(1 << 30);
    return int32_t(v);
}

float floatAt(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    return p ? heldFloatParameterValue(*p) : 0.0f;
}

// An absent entry, or one that holds no Choice, reads as 0, which is the first option: "Left Top"
// for the alignment, for instance.
int choiceAt(const ImageMod& mod, int index)
{
    const ModParameter* p = mod.parameterAt(index);
    const ImageModVariableDataChoice* c = p ? p->asChoice() : nullptr;
    return c ? c->selectedIndex : 0;
}

const GrowStringArray* firstGroup(const ImageModVariableDataChoice* choice)
{
    return choice && choice->optionGroups.count > 0 ? &choice->optionGroups.items[0] : nullptr;
}

// The option text at the index, empty outside the options.
GrowString optionText(const ImageModVariableDataChoice* choice, int index)
{
    const GrowStringArray* options = firstGroup(choice);
    if (!options || index < 0 || index >= options->count)
        return GrowString("");
    return options->items[index];
}

// The stored text of "Edit Text"; empty when the entry holds no Button.
GrowString storedText(const ModParameter* entry)
{
    const ImageModVariableDataButton* button = entry ? entry->asButton() : nullptr;
    return button ? button->storedText : GrowString("");
}

// Fills the lists on first use; the caller holds textOverlayFontLock.
void ensureFontListsLocked()
{
    // Both lists stay parallel: name i is built from record i as family, space, style, and
    // renderText uses an index found in the names to fetch the record. Sorting or filtering one
    // list alone would draw the wrong font. An empty result from installedFonts is not remembered,
    // so the next call asks again.
    if (installedFontList.empty())
        installedFontList = installedFonts();
    if (fontNameList.count == 0 && !installedFontList.empty())
        for (const InstalledFont& font : installedFontList)
            fontNameList.push(GrowString((font.family + " " + font.style).c_str()));
}

// Favourites come first, then the full list, so a favourite that is installed appears twice. With
// 3 favourites, option 51 is name 48 of the full list. The caller holds textOverlayFontLock.
GrowStringArray fontOptionsLocked()
{
    GrowStringArray options(favoriteFontList);
    options.appendAll(fontNameList);
    return options;
}

ModParameter floatEntry(const char* name, float value, float minimum, float maximum, bool clampMaximum,
                        bool visible)
{
    ModParameter p{GrowString(name), visible};
    p.setFloat(value, minimum, maximum, true, clampMaximum);
    return p;
}

ModParameter choiceEntry(const char* name, const GrowStringArray& options, int selected, bool visible)
{
    ModParameter p{GrowString(name), visible};
    p.value = new ImageModVariableDataChoice(options, selected, -1, true);
    return p;
}

} // namespace

ImageModTextOverlay::ImageModTextOverlay() : ImageMod(GrowString("Text Overlay"), GrowString(""))
{
    description = GrowString("Draw text over your image.");

    ModParameter text{GrowString("Edit Text"), true};
    text.value = new ImageModVariableDataButton(0, GrowString("Lorem ipsum dolor sit amet"));
    text.controlStyle = 12;
    text.setAlias(GrowString("Lorem ipsum dolor sit amet"));
    textEntry = addParameter(text);

    ModParameter font{GrowString("Font"), true};
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        ensureFontListsLocked();
        const GrowStringArray options = fontOptionsLocked();
        int selected = 0;
        // A last font that is no longer among the options gives -1, which max turns into the first
        // option.
        if (lastFontName.length() > 0)
            selected = std::max(0, options.indexOf(lastFontName));
        // The favourites count passed here is the same value that updateFontChoicesLocked later
        // stores in separatorAfter.
        font.setChoice(options, selected, favoriteFontList.count);
    }
    fontEntry = addParameter(font);

    ModParameter size = floatEntry("Size", 100.0f, 0.0f, 200.0f, false, true);
    addParameter(size);

    ModParameter color{GrowString("Color"), true};
    color.setColor(ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f));
    addParameter(color);

    // The order must match the advancedEntries pushes below: option k of "Advanced Control" shows
    // entry k and hides the others.
    const GrowStringArray advancedNames{"Alignment", "Line Height", "Opacity", "Blend Mode", "Shadow Strength",
                                        "Shadow Radius"};
    advancedControlEntry = addParameter(choiceEntry("Advanced Control", advancedNames, 0, true));

    const GrowStringArray alignments{"Left Top",   "Left Mid",   "Left Bottom",  "Center Top",  "Center Mid",
                                     "Center Bottom", "Right Top", "Right Mid", "Right Bottom"};
    // Option 4 is "Center Mid". This is the one advanced entry that starts visible, in step with
    // the initial selection 0 of "Advanced Control".
    advancedEntries.push_back(addParameter(choiceEntry("Alignment", alignments, 4, true)));
    advancedEntries.push_back(addParameter(floatEntry("Line Height", 1.0f, 0.0f, 2.0f, false, false)));
    advancedEntries.push_back(addParameter(floatEntry("Opacity", 1.0f, 0.0f, 1.0f, true, false)));
    GrowStringArray modes;
    for (int m = 0; m < blendModeCount; ++m)
        modes.push(GrowString(blendModeName(m)));
    advancedEntries.push_back(addParameter(choiceEntry("Blend Mode", modes, 0, false)));
    advancedEntries.push_back(addParameter(floatEntry("Shadow Strength", 0.0f, 0.0f, 100.0f, true, false)));
    advancedEntries.push_back(addParameter(floatEntry("Shadow Radius", 20.0f, 0.0f, 100.0f, false, false)));

    ModParameter bounds{GrowString("Bounds"), true};
    // Each edge is a fraction of the mean of frame width and height, not of its own side, so equal
    // values give margins of equal width all round.
    bounds.setBoundary(0.05f, 0.05f, 0.05f, 0.05f);
    addParameter(bounds);
}

// The engine and the text picture belong to this mod and are created by its first render; deleting
// a null pointer is harmless if it never rendered.
ImageModTextOverlay::~ImageModTextOverlay()
{
    delete engine;
    delete textImage;
}

ImageMod* ImageModTextOverlay::createInstance() const { return new ImageModTextOverlay(); }

void ImageModTextOverlay::copyFrom(const ImageMod& other)
{
    ImageMod::copyFrom(other);
    if (other.isPrototype) {
        // A tile made from the panel starts with the font last picked in any text overlay.
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        ImageModVariableDataChoice* choice = fontEntry ? fontEntry->asChoice() : nullptr;
        const GrowStringArray* options = firstGroup(choice);
        if (choice && options) {
            // The search runs over this mod's own options, and favourites come first, so a
            // favourite is found at its upper position. A last font missing from them leaves the
            // selection as copied.
            const int at = lastFontName.length() > 0 ? options->indexOf(lastFontName) : -1;
            if (at >= 0)
                choice->selectedIndex = at;
            else if (lastFontName.length() == 0 && fontNameList.count > 0)
                choice->selectedIndex = 0;
        }
    }
    const GrowString text = storedText(textEntry);
    if (text.length() > 0 && textEntry)
        textEntry->setAlias(text);
    // No font index equals -1, so an engine that already exists gets setFont again at the next
    // render instead of keeping the font from before the copy.
    engineFontIndex = -1;
}

void ImageModTextOverlay::parameterChanged(int32_t index)
{
    const ModParameter* entry = parameterAt(index);
    if (!entry)
        return;
    if (entry == advancedControlEntry) {
        // The selected option is compared with positions in advancedEntries, so a selection
        // outside that range hides them all.
        const int shown = choiceAt(*this, index);
        for (size_t k = 0; k < advancedEntries.size(); ++k)
            advancedEntries[k]->visible = int(k) == shown;
        layoutChanged = true;
    } else if (entry == fontEntry) {
        // Only a pick in the list control names a font; a value set by the filter reader
        // (or without a Choice) leaves the user's last font and favourites as they were.
        const ImageModVariableDataChoice* choice = entry->asChoice();
        const int committed = choice ? choice->committedIndex : -1;
        const GrowStringArray* options = firstGroup(choice);
        if (committed >= 0 && options && committed < options->count) {
            std::lock_guard<std::mutex> hold(textOverlayFontLock);
            // The name is copied out before the update, which replaces the option list it comes
            // from. The Locked variant is needed because std::mutex is not recursive and this
            // thread already holds it.
            lastFontName = options->items[committed];
            updateFontChoicesLocked(lastFontName, true);
        }
    } else if (entry == textEntry) {
        storedTextRead(index);
    }
}

void ImageModTextOverlay::storedTextRead(int32_t index)
{
    // An index without a parameter yields null, which would equal a null textEntry; the second
    // test covers that case.
    if (parameterAt(index) != textEntry || !textEntry)
        return;
    const GrowString text = storedText(textEntry);
    // Empty text leaves the alias as it was, so the entry keeps its earlier label.
    if (text.length() == 0)
        return;
    textEntry->setAlias(text);
    layoutChanged = true;
}

bool ImageModTextOverlay::equals(const ImageMod& other) const
{
    if (!ImageMod::equals(other))
        return false;
    if (!(storedText(parameterAt(kEditTextIndex)) == storedText(other.parameterAt(kEditTextIndex))))
        return false;
    const ModParameter* mine = parameterAt(kFontIndex);
    const ModParameter* theirs = other.parameterAt(kFontIndex);
    const ImageModVariableDataChoice* a = mine ? mine->asChoice() : nullptr;
    const ImageModVariableDataChoice* b = theirs ? theirs->asChoice() : nullptr;
    // Names are compared rather than positions, because the same font can sit at 0 among one mod's
    // favourites and at 48 in the other's full list.
    return optionText(a, a ? a->selectedIndex : 0) == optionText(b, b ? b->selectedIndex : 0);
}

// The text rectangle, the font size and the shadow radius all derive from the frame's dimensions
// in textFrame.
bool ImageModTextOverlay::dependsOnFraming() const { return true; }

// A tile needs as many extra pixels as the shadow can reach. For 4000 x 2000, Size 100 gives a
// font size of about 300, and Shadow Radius 25 makes 75, so the margin is 76. The offsets are
// passed as 0 because only the size is used; the negated tests also return 0 for NaN.
int32_t ImageModTextOverlay::tileMargin(int32_t width, int32_t height, float) const
{
    const float shadowAlpha = floatAt(*this, kShadowStrengthIndex) * 0.01f;
    const float shadowRadius = floatAt(*this, kShadowRadiusIndex) * 0.01f * textFrame(width, height, 0, 0).size;
    if (!(shadowAlpha > 0.0f) || !(shadowRadius > 0.0f))
        return 0;
    return truncatedInt(std::min(shadowRadius, float(std::max(width, height)) * 3.0f)) + 1;
}

// Takes the lock itself, so code that already holds textOverlayFontLock must call
// updateFontChoicesLocked instead.
void ImageModTextOverlay::updateFontChoices(const GrowString& name, bool addToFavourites)
{
    std::lock_guard<std::mutex> hold(textOverlayFontLock);
    updateFontChoicesLocked(name, addToFavourites);
}

// Moves the name to the front of the shared favourites, or only removes it, then rebuilds this
// mod's options and shifts its indices by the change in length. The caller holds the lock, and the
// name must not refer to an element of favoriteFontList, which is edited before the name is
// inserted.
void ImageModTextOverlay::updateFontChoicesLocked(const GrowString& name, bool addToFavourites)
{
    ImageModVariableDataChoice* choice = fontEntry ? fontEntry->asChoice() : nullptr;
    int selected = choice ? choice->selectedIndex : 0;
    const int committed = choice ? choice->committedIndex : 0;
    const int oldFavourites = favoriteFontList.count;
    const GrowStringArray* oldOptions = firstGroup(choice);
    const int oldCount = oldOptions ? oldOptions->count : 0;

    // Removing before inserting keeps a name from being listed twice and turns a repeated pick
    // into a move to the front.
    favoriteFontList.removeValue(name);
    if (addToFavourites) {
        favoriteFontList.insertAt(0, name);
        if (selected < oldFavourites)
            selected = 0;
    }
    while (favoriteFontList.count > kMaxFavourites)
        favoriteFontList.removeAt(favoriteFontList.count - 1);

    // Without a font entry only the shared favourites change.
    if (!fontEntry)
        return;
    fontEntry->setChoiceOptions(fontOptionsLocked());
    // Fetched again after the options change, so that the fields below are set on the value the
    // entry holds now.
    choice = fontEntry->asChoice();
    // Say 2 favourites, 100 fonts and selection 50, which is name 48. A new favourite makes 103
    // options, the shift is 1, and selection 51 minus 3 favourites is still name 48. With 10
    // favourites, one is added and one trimmed, so the shift is 0.
    const int shift = firstGroup(choice)->count - oldCount;
    choice->selectedIndex = selected + shift;
    // A selection in the full list keeps pointing at the same font.
    choice->committedIndex = committed >= 0 ? committed + shift : committed;
    choice->separatorAfter = favoriteFontList.count;
    layoutChanged = true;
}

// Turns the fractional bounds and the Size value into pixels, with edges relative to the image
// being rendered. For a 3000 x 2000 frame the mean is 2500, so a bound of 0.05 puts left at 125
// and right at 2875, and Size 100 gives 250. In a region starting at x 1000 those edges become
// -875 and 1875.
ImageModTextOverlay::TextFrame ImageModTextOverlay::textFrame(int32_t frameWidth, int32_t frameHeight,
                                                              int32_t offsetX, int32_t offsetY) const
{
    TextFrame f;
    f.e = float((double(frameWidth) + double(frameHeight)) * 0.5);
    const ModParameter* boundsEntry = parameterAt(kBoundsIndex);
    const ImageModVariableDataBoundary* b = boundsEntry ? boundsEntry->asBoundary() : nullptr;
    const float b0 = b ? b->edge1 : 0.0f, b1 = b ? b->edge2 : 0.0f;
    const float b2 = b ? b->edge3 : 0.0f, b3 = b ? b->edge4 : 0.0f;
    // Edges from a damaged file stay within 2^30 of the frame, so widths cannot overflow.
    auto edge = [](float v, int32_t offset) {
        // The subtraction is done in 64 bits because the truncated value may already be at 2^30
        // before the offset is applied.
        const int64_t e = int64_t(truncatedInt(v)) - offset;
        return int32_t(std::max<int64_t>(-(int64_t(1) << 30), std::min<int64_t>(int64_t(1) << 30, e)));
    };
    f.left = edge(f.e * b0, offsetX);
    f.top = edge(f.e * b1, offsetY);
    f.right = edge(float(frameWidth) - f.e * b2, offsetX);
    f.bottom = edge(float(frameHeight) - f.e * b3, offsetY);
    float size = floatAt(*this, kSizeIndex) * (f.e * 0.001f);
    // A size from a damaged file: an em at most four times the frame's longer side (the
    // panel's range stays far below that), so drawing stays bounded.
    const float largest = float(std::max({frameWidth, frameHeight, 1})) * 4.0f * 0.72f;
    // This test must precede the minimum, since std::min with NaN as its first argument returns
    // NaN. For a 3000 x 2000 frame the cap is 8640.
    if (std::isnan(size))
        size = 0.0f;
    f.size = std::min(size, largest);
    return f;
}

// Lays out and draws the text into a separate RGBA picture the size of this image, adds the shadow
// there, then blends that picture through the mask. Drawing apart first lets the blend mode and
// mask act once on text and shadow together.
template <typename T>
void ImageModTextOverlay::renderText(ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    // The font, the text, and the installed record behind the font's name.
    const ModParameter* fontParameter = parameterAt(kFontIndex);
    const ImageModVariableDataChoice* fontChoice = fontParameter ? fontParameter->asChoice() : nullptr;
    const GrowString fontName = fontChoice ? optionText(fontChoice, fontChoice->selectedIndex) : GrowString("");
    int fontIndex = -1;
    InstalledFont record;
    {
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        // The selected name is looked up again in the full list, because option positions include
        // the favourites and do not index installedFontList. The record is copied so that the lock
        // is released before any drawing.
        fontIndex = fontName.length() > 0 ? fontNameList.indexOf(fontName) : -1;
        if (fontIndex >= 0 && size_t(fontIndex) < installedFontList.size())
            record = installedFontList[size_t(fontIndex)];
        else
            fontIndex = -1;
    }
    // A font that is not installed here leaves the image untouched; no substitute is drawn.
    if (fontIndex < 0)
        return;
    const DMString text = DMString(storedText(parameterAt(kEditTextIndex)).c_str()).replaceAll("\r\n", "\n");

    // The engine holds the chosen font.
    if (!engine) {
        engine = new DMTypeEngine(record.path, record.family, record.style);
        engineFontIndex = fontIndex;
    } else if (engineFontIndex != fontIndex) {
        // The engine is kept between renders and only switched when the index differs, including
        // after copyFrom has reset it to -1.
        engine->setFont(record.path, record.family, record.style);
        engineFontIndex = fontIndex;
    }

    // The frame, the rectangle and the size.
    const RenderGeometry* geometry = context ? context->geometry : nullptr;
    // With geometry, layout uses the whole output frame and the region's offset, so separately
    // rendered regions place the text alike. Without it, the image itself is the frame.
    const int32_t frameWidth = geometry ? geometry->outputWidth : image.width;
    const int32_t frameHeight = geometry ? geometry->outputHeight : image.height;
    const int32_t offsetX = geometry ? geometry->regionX : 0;
    const int32_t offsetY = geometry ? geometry->regionY : 0;
    const TextFrame frame = textFrame(frameWidth, frameHeight, offsetX, offsetY);
    engine->size = frame.size;

    // Lines, line step and colour.
    const int64_t maxWidth = int64_t(frame.right) - frame.left;
    std::vector<float> widths;
    const std::vector<DMString> lines = engine->layoutLines(text, float(maxWidth), &widths);
    // The Line Height value is a factor on the font's own line height, so 0 puts all lines on one
    // baseline.
    const float step = engine->lineHeight() * floatAt(*this, kLineHeightIndex);
    const ModParameter* colorEntry = parameterAt(kColorIndex);
    const ImageModVariableDataColor* color = colorEntry ? colorEntry->asColor() : nullptr;
    const ColorRGBA c = color ? color->color : ColorRGBA(0.0f, 0.0f, 0.0f, 255.0f);
    // Colour components run from 0 to 255 and are scaled by 1/255 for the engine; the opacity is
    // already between 0 and 1.
    engine->colour[0] = double(c.r) * 0.00392156862745098;
    engine->colour[1] = double(c.g) * 0.00392156862745098;
    engine->colour[2] = double(c.b) * 0.00392156862745098;
    engine->colour[3] = double(floatAt(*this, kOpacityIndex));

    // The first baseline and the alignment of the lines.
    const int alignment = choiceAt(*this, kAlignmentIndex);
    const int lineCount = int(lines.size());
    // Baselines, not line tops, are placed: the first lies one font size below the top edge, or
    // the last lies on the bottom edge. With top 100, bottom 1900, size 200, step 240 and 3 lines,
    // the first baseline is 300 for top, 1420 for bottom and 860 for middle.
    const float topStart = float(frame.top) + frame.size;
    const float bottomStart = float(frame.bottom) - float(lineCount - 1) * step;
    float firstBaseline = topStart;
    // The options run Top, Mid, Bottom within Left, Center, Right, so the remainder by 3 gives the
    // vertical place and the quotient the horizontal one. Option 5 is "Center Bottom": bottom
    // baseline here, centred below.
    if (alignment == 2 || alignment == 5 || alignment == 8)
        firstBaseline = bottomStart;
    else if (alignment == 1 || alignment == 4 || alignment == 7)
        firstBaseline = (bottomStart - topStart) * 0.5f + topStart;
    const bool centred = alignment >= 3 && alignment <= 5;
    const bool rightAligned = alignment >= 6 && alignment <= 8;

    // Shadow, blend mode and the text picture.
    const float shadowAlpha = floatAt(*this, kShadowStrengthIndex) * 0.01f;
    const float shadowRadius = floatAt(*this, kShadowRadiusIndex) * 0.01f * frame.size;
    const int mode = choiceAt(*this, kBlendModeIndex);
    // The picture is reused while the size matches. The blend loop steps through both with the
    // image's width, so the two must stay equal in size.
    if (!textImage || textImage->width != image.width || textImage->height != image.height) {
        delete textImage;
        textImage = new IntImage(image.width, image.height, IntImage::RGBA, IntImage::Depth8);
    }
    if (!textImage->hasBuffer())
        return;
    // Normally the picture starts transparent, and untouched pixels are skipped by the alpha test
    // below. For BlendOpacityMask it starts as opaque black, so that pixels without text reach the
    // blend too.
    textImage->fill(BlendColor(0.0, 0.0, 0.0, mode == BlendOpacityMask ? 1.0 : 0.0), false);

    // The lines.
    for (int j = 0; j < lineCount; ++j) {
        const float w = j < int(widths.size()) ? widths[size_t(j)] : 0.0f;
        float x = float(frame.left);
        if (centred)
            x = float(frame.left) + (float(maxWidth) - w) * 0.5f;
        else if (rightAligned)
            x = float(frame.left) + float(maxWidth) - w;
        const float baseline = firstBaseline + float(j) * step;
        if (!std::isfinite(baseline) || !std::isfinite(x))
            continue;
        engine->drawLine8(textImage->data8(), textImage->width, textImage->height, textImage->componentCount, 255,
                          lines[size_t(j)], x, baseline, true);
    }

    // The soft shadow beneath the text.
    if (shadowAlpha > 0.0f && shadowRadius > 0.0f) {
        // This limits the glow radius to three times the longer side, so an extreme stored value
        // cannot make the work unbounded. It runs after the lines are drawn, since the glow is
        // added to a picture that already holds them.
        const float widest = float(std::max(image.width, image.height)) * 3.0f;
        textImage->addGlow(int(std::min(shadowRadius, widest)), BlendColor(0.0, 0.0, 0.0, double(shadowAlpha)));
    }

    // Blend the text picture onto the image, rows in parallel.
    const ImageModSelector* mask = context ? context->mask : nullptr;
    const uint8_t* picture = textImage->data8();
    const int channels = image.fPixelWidth;
    const int copied = std::min(channels, 4);
    const int width = image.width;
    constexpr T opaque = T(255);
    // Each call writes only its own image row and merely reads the text picture, which is finished
    // by now, so rows can run in any order.
    platform::parallelFor(0, image.height, [&](int y) {
        const uint8_t* tp = picture + size_t(y) * size_t(width) * 4;
        T* p = image.row(y);
        for (int x = 0; x < width; ++x, tp += 4, p += channels) {
            float a = float(tp[3]) * 0.003921569f;
            if (mask) {
                if constexpr (std::is_same_v<T, uint8_t>)
                    a *= mask->maskValue8(image, x, y, geometry);
                else
                    a *= mask->maskValueFloat(image, x, y, geometry);
            }
            // Written as a negated test so that a NaN from the mask skips the pixel as well.
            if (!(a > 0.0f))
                continue;
            const BlendColor source(float(tp[0]) * 0.003921569f, float(tp[1]) * 0.003921569f,
                                    float(tp[2]) * 0.003921569f, a);
            // The blend functions get four samples whatever the image holds. Absent colour
            // channels read as 0 and an absent alpha as 255; only channels the image has are
            // written back.
            T buffer[4] = {T(0), T(0), T(0), opaque};
            for (int k = 0; k < copied; ++k)
                buffer[k] = p[k];
            if constexpr (std::is_same_v<T, uint8_t>)
                blendPixel8(buffer, source, mode);
            else
                blendPixelF(buffer, source, mode);
            for (int k = 0; k < copied; ++k)
                p[k] = buffer[k];
        }
    });
}

void ImageModTextOverlay::render8(ByteImage& image, const ApplyContext* context) { renderText(image, context); }

void ImageModTextOverlay::renderFloat(FloatImage& image, const ApplyContext* context)
{
    renderText(image, context);
}

// Reads the store before taking the lock, which then covers just the assignments. A stored list
// longer than the cap is shortened, and mods already built keep their present options.
void ImageModTextOverlay::loadFontSettings(PreferenceStore& store)
{
    const GrowStringArray favourites = store.getStringArray(GrowString("FavoriteFontsList"), GrowStringArray(), false);
    const GrowString last = store.getString(GrowString("LastFont"), GrowString(""), false);
    std::lock_guard<std::mutex> hold(textOverlayFontLock);
    favoriteFontList = favourites;
    while (favoriteFontList.count > kMaxFavourites)
        favoriteFontList.removeAt(favoriteFontList.count - 1);
    lastFontName = last;
}

void ImageModTextOverlay::saveFontSettings(PreferenceStore& store, bool saveNow)
{
    GrowStringArray favourites;
    GrowString last;
    {
        // Both values are copied under one lock, so they belong to the same moment, and the store
        // is written after its release.
        std::lock_guard<std::mutex> hold(textOverlayFontLock);
        favourites = favoriteFontList;
        last = lastFontName;
    }
    store.setString(GrowString("LastFont"), last, false);
    // saveNow goes with the second write, when both values have been handed to the store.
    store.setStringArray(GrowString("FavoriteFontsList"), favourites, saveNow);
}
