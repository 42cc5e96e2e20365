/*
 * Supplies the integration tests with effects to run and a way to compare what they render. A
 * table of labelled factories makes effects with chosen parameters and a registry holds
 * prototypes; both are built on first use, with their files in one shared temporary folder. The
 * rendering functions lead to one template that copies the picture, sets up geometry and context,
 * prepares masks and analysis where needed, and then renders. Results come back as plain bytes, so
 * two renders can be tested for exact equality. Other helpers move an effect's parameters off
 * their present values and notify it.
 */
#include "AllModsSupport.h"

#include "dunmarrow_std_core/graphics/ImageModColorProfile.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "mods/Curve.h"
#include "mods/ImageModColorSelector.h"
#include "mods/ImageModGradientSelector.h"
#include "mods/ImageModHSVSelector.h"
#include "mods/ImageModHueSelector.h"
#include "mods/ImageModImageSelector.h"
#include "mods/ImageModLuminanceSelector.h"
#include "mods/ImageModSelector.h"
#include "mods/ImageModSpotSelector.h"
#include "mods/ModParameter.h"
#include "mods/ModRegistry.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/photographic/ImageModBokeh.h"
#include "mods/photographic/ImageModGrainFast.h"
#include "mods/photographic/ImageModLensFlare.h"
#include "mods/photographic/ImageModLightleak.h"
#include "mods/photographic/ImageModRadialBlur.h"
#include "mods/photographic/ImageModSharpen.h"
#include "mods/photographic/ImageModVignette.h"
#include "mods/styles/ImageModChannelMixerGreyscale.h"
#include "mods/styles/ImageModColorCorrector.h"
#include "mods/styles/ImageModColorFilter.h"
#include "mods/styles/ImageModColorize.h"
#include "mods/styles/ImageModContrastAndSaturation.h"
#include "mods/styles/ImageModDiscolor.h"
#include "mods/styles/ImageModDye.h"
#include "mods/styles/ImageModGammaLegacy.h"
#include "mods/styles/ImageModGrainLegacy.h"
#include "mods/styles/ImageModHighlights.h"
#include "mods/styles/ImageModLabCurves.h"
#include "mods/styles/ImageModLuminanceContrast.h"
#include "mods/styles/ImageModLuminanceCurve.h"
#include "mods/styles/ImageModNoise.h"
#include "mods/styles/ImageModRGBCombinedCurve.h"
#include "mods/styles/ImageModRGBSwap.h"
#include "mods/styles/ImageModSelectiveColor.h"
#include "mods/styles/ImageModShadows.h"
#include "mods/styles/ImageModTint.h"
#include "mods/styles/ImageModWhiteBalance.h"
#include "mods/styles/LegacyModList.h"
#include "mods/styles/CameraModList.h"
#include "mods/styles/ImageMod1958.h"
#include "mods/styles/ImageMod1962.h"
#include "mods/styles/ImageMod1974.h"
#include "mods/styles/ImageModAutochrome.h"
#include "mods/styles/ImageModColorcross.h"
#include "mods/styles/ImageModLolo.h"
#include "mods/styles/ImageModMagazine.h"
#include "mods/styles/ImageModMatteLegacy.h"
#include "mods/styles/ImageModMono.h"
#include "mods/styles/ImageModSilver.h"
#include "mods/styles/ImageMod1983.h"
#include "mods/styles/ImageModHelga.h"
#include "mods/styles/ImageModHipster.h"
#include "mods/styles/ImageModInstant.h"
#include "mods/styles/ImageModItaliano.h"
#include "mods/styles/ImageModPlastic.h"
#include "mods/styles/ImageModPoolside.h"
#include "mods/styles/ImageModSaloon.h"
#include "mods/styles/ImageModSkater.h"
#include "mods/styles/ImageModWedding.h"
#include "mods/tone_color/ImageModAdvancedContrast.h"
#include "mods/tone_color/ImageModAutoEnhance.h"
#include "mods/tone_color/ImageModBrightness.h"
#include "mods/tone_color/ImageModChannelMixer.h"
#include "mods/tone_color/ImageModColorBalance.h"
#include "mods/tone_color/ImageModColorTemperature.h"
#include "mods/tone_color/ImageModColorWheels.h"
#include "mods/tone_color/ImageModColorizeCurve.h"
#include "mods/tone_color/ImageModColorizeNoCurve.h"
#include "mods/tone_color/ImageModComponentCurve.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModDynamics.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModExposureCurve.h"
#include "mods/tone_color/ImageModFilteredBW.h"
#include "mods/tone_color/ImageModHueBrightness.h"
#include "mods/tone_color/ImageModHueShift.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "mods/tone_color/ImageModMatte.h"
#include "mods/tone_color/ImageModMultiTool.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModSaturationCurve.h"
#include "mods/tone_color/ImageModShadowsMidsHighs.h"
#include "mods/tone_color/ImageModSplitTone.h"
#include "mods/tone_color/ImageModSpotExposure.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/tone_color/ImageModWhitePoint.h"
#include "mods/utility/ImageModAspectRatio.h"
#include "mods/utility/ImageModBorderFillout.h"
#include "mods/utility/ImageModBorderPlain.h"
#include "mods/utility/ImageModConstrainSize.h"
#include "mods/utility/ImageModCrop.h"
#include "mods/utility/ImageModExactSize.h"
#include "mods/utility/ImageModErase.h"
#include "mods/utility/ImageModBorderFile.h"
#include "mods/utility/ImageModNotes.h"
#include "mods/utility/ImageModOverlayImage.h"
#include "mods/utility/ImageModWatermark.h"
#include "mods/utility/ImageModStuckPixel.h"
#include "mods/utility/ImageModTextOverlay.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <QColor>
#include <QImage>

namespace integration {

namespace {

// A small 3-D table that is not the identity, so the effect visibly does something.
std::string writeCubeFile(const std::string& folder)
{
    const std::string path = folder + "/warm.cube";
    std::ofstream out(path);
    out << "TITLE \"warm\"\nLUT_3D_SIZE 2\n";
    // The format wants red to change fastest and blue slowest, so the loops must stay nested this
    // way. Red is squeezed into 0.05 to 0.95 and blue into 0.1 to 0.85, while green passes
    // unchanged: the corner r = 1, g = 0, b = 1 is written as "0.95 0 0.85".
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                out << (0.05 + 0.9 * r) << ' ' << g << ' ' << (0.1 + 0.75 * b) << '\n';
    // The stream closes when the function returns, so the file is complete by the time the caller
    // has the path.
    return path;
}

// A 120 x 80 frame picture with a transparent window, and a 60 x 30 logo with a soft
// edge, for the picture effects.
std::string writeFramePicture(const std::string& folder)
{
    const std::string path = folder + "/frame.png";
    QImage picture(120, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            // The window covers columns 12 to 107 and rows 8 to 71, which leaves a border of a
            // tenth of the size on each side.
            const bool window = x >= 12 && x < 108 && y >= 8 && y < 72;
            // The border's colour depends on the position, so a flipped or shifted frame gives
            // other bytes. Red falls from 230 to 111 and blue rises from 40 to 119, both within
            // the 0 to 255 that QColor accepts.
            picture.setPixelColor(x, y, window ? QColor(0, 0, 0, 0) : QColor(230 - x, 200, 40 + y, 255));
        }
    picture.save(QString::fromStdString(path), "PNG");
    return path;
}

std::string writeLogoPicture(const std::string& folder)
{
    const std::string path = folder + "/logo.png";
    QImage picture(60, 30, QImage::Format_ARGB32);
    // The first six columns have alpha 0, 40, 80, 120, 160 and 200, and the rest are opaque, so
    // blending with partial alpha is exercised too. Red reaches 236 and green falls to 23, within
    // the valid range.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixelColor(x, y, QColor(4 * x, 255 - 8 * y, 120, x < 6 ? 40 * x : 255));
    // PNG keeps the samples and the alpha without loss, so the soft edge reaches the effect as
    // drawn here.
    picture.save(QString::fromStdString(path), "PNG");
    return path;
}

// Sets the path and reports the change, in that order, so the effect finds the new path when it
// reacts. Parameter 0 must be a file entry, because the result of asFile() is used unchecked. The
// same pointer is returned, which lets a factory be written as one expression; ownership stays
// with the caller.
template <typename Mod>
Mod* withFile(Mod* mod, const std::string& path)
{
    mod->parameterAt(0)->asFile()->path = GrowString(path.c_str());
    mod->parameterChanged(0);
    return mod;
}

// Ties a temporary folder to an object's lifetime: made in the constructor, removed with its
// contents in the destructor. The fixture files are written into it.
class FixtureFolder {
public:
    FixtureFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumiyo-integration-XXXXXX").string();
        // mkdtemp() replaces the X characters in place, so it needs a writable string of our own;
        // the pointer it returns leads into that string and is copied before the string goes away.
        const char* made = ::mkdtemp(pattern.data());
        path = made ? std::string(made) : std::string(".");
    }
    ~FixtureFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The probe a mask limits when its fingerprint is taken: a strong, pixel-dependent change.
ImageMod* makeProbe() { return new ImageModSaturation(0.25f); }

// Appends one float per pixel, row by row, as its raw bytes: a 4 x 2 picture adds 32 bytes.
// Nothing already in out is touched, so the caller can put more before or after.
template <typename Image>
void appendMaskValues(ImageModSelector& selector, const Image& image, std::vector<uint8_t>& out)
{
    // Only the output size is set. It equals the picture's size, so the mask is evaluated for a
    // whole picture and not for a part of one.
    RenderGeometry geometry;
    geometry.outputWidth = image.width;
    geometry.outputHeight = image.height;
    ApplyContext context;
    context.geometry = &geometry;
    // The preparation comes before the first value is asked for and sees the same picture and
    // geometry as the values do, so both rest on the same sizes.
    selector.prepareMask(MaskTarget(image), &context);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float v;
            // Decided at compile time: the branch for the other image type is discarded, so each
            // instance calls just the accessor that takes its own image.
            if constexpr (std::is_same_v<Image, FloatImage>)
                v = selector.maskValueFloat(image, x, y, &geometry);
            else
                v = selector.maskValue8(image, x, y, &geometry);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different,
            // and a NaN equals another with the same bits.
            uint8_t b[sizeof v];
            std::memcpy(b, &v, sizeof v);
            out.insert(out.end(), b, b + sizeof v);
        }
}

// The common path behind all the public render functions. A selector yields its mask values,
// followed by a masked probe render when the context is the full image; any other effect yields
// the fingerprint of the picture it rendered. The source is only read, so a caller can pass it
// again. effectMask is used for effects alone, since both selector branches return before it is
// looked at.
template <typename Image>
std::vector<uint8_t> renderImpl(ImageMod& mod, const Image& source, ImageModSelector* effectMask = nullptr,
                                ContextKind kind = ContextKind::FullImage)
{
    constexpr bool isFloat = std::is_same_v<Image, FloatImage>;
    RenderGeometry geometry;
    geometry.outputWidth = source.width;
    geometry.outputHeight = source.height;
    if (kind == ContextKind::Region) {
        // Pretends that the picture is a part of a larger output. A 10 x 8 source becomes the part
        // at 12, 5 of a 35 x 19 output, and 12 + 10 and 5 + 8 still fit inside. The same holds for
        // other sizes, because 2w + 2 is less than 3w + 5 and the height works out alike. Offsets,
        // scale and crop differ from a plain full picture, so an effect that reads them is put to
        // work.
        geometry.outputWidth = source.width * 3 + 5;
        geometry.outputHeight = source.height * 2 + 3;
        geometry.regionX = source.width + 2;
        geometry.regionY = source.height / 2 + 1;
        geometry.scale = 4.0f;
        geometry.cropLeft = 40;
        geometry.cropTop = 12;
    }
    // Declared outside the branch because geometry keeps a pointer to it until rendering is done.
    // For bytes it stays empty and the pointer is null.
    FloatImage analysis;
    if constexpr (isFloat)
        analysis.copyFrom(source);
    geometry.analysisImage = isFloat ? &analysis : nullptr;
    ApplyContext context;
    // The two reduced kinds differ: NoGeometry passes a context whose geometry is null, NoContext
    // passes no context at all. The full image and the region pass both.
    context.geometry = kind == ContextKind::NoGeometry ? nullptr : &geometry;
    const ApplyContext* passed = kind == ContextKind::NoContext ? nullptr : &context;

    // Everything below works on this copy, whose samples the renderers overwrite.
    Image image(source);
    // For these contexts the result is the mask values alone, without the probe's picture.
    if (mod.kind() == KindSelector && kind != ContextKind::FullImage) {
        auto& selector = static_cast<ImageModSelector&>(mod);
        // Receives what the effect itself would receive, so the pointer is null for NoContext.
        selector.prepareMask(MaskTarget(image), passed);
        std::vector<uint8_t> out;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // The values take context.geometry rather than passed: for NoGeometry that is
                // null, but for NoContext it is still the full-size geometry, because only the
                // context pointer is withheld there.
                float v;
                if constexpr (isFloat)
                    v = selector.maskValueFloat(image, x, y, context.geometry);
                else
                    v = selector.maskValue8(image, x, y, context.geometry);
                uint8_t b[sizeof v];
                std::memcpy(b, &v, sizeof v);
                out.insert(out.end(), b, b + sizeof v);
            }
        // The selector's own renderer is run as well, to see it cope with the reduced context; the
        // picture it leaves is not part of the result.
        if constexpr (isFloat)
            selector.renderFloat(image, passed);
        else
            selector.render8(image, passed);
        return out;
    }
    if (mod.kind() == KindSelector) {
        auto& selector = static_cast<ImageModSelector&>(mod);
        std::vector<uint8_t> out;
        // The values are taken while the picture is still unchanged; the probe overwrites it
        // further down.
        appendMaskValues(selector, image, out);
        std::unique_ptr<ImageMod> probe(makeProbe());
        // A copy of the context, so that the mask is attached for the probe only.
        ApplyContext masked = context;
        masked.mask = &selector;
        if constexpr (isFloat)
            probe->renderFloat(image, &masked);
        else
            probe->render8(image, &masked);
        // The mask values come first, then the probe's picture. For 4 x 2 bytes with a pixel width
        // of 3 that is 32 + 12 + 24 = 68 bytes.
        const std::vector<uint8_t> rendered = fingerprint(image);
        out.insert(out.end(), rendered.begin(), rendered.end());
        return out;
    }
    if (effectMask) {
        // Prepared on the picture as it is before the effect runs. passed points to this same
        // context, so the mask set on the next line reaches the renderer without being handed on
        // again.
        effectMask->prepareMask(MaskTarget(image), &context);
        context.mask = effectMask;
    }
    if (mod.needsAnalysis()) {
        // The analysis must precede the rendering and gets a copy of its own, so whatever it
        // writes into the samples cannot leak into the rendered picture.
        Image measured(source);
        if constexpr (isFloat)
            mod.analyzeFloat(measured, passed);
        else
            mod.analyze8(measured, passed);
    }
    // Picks the renderer by sample type at compile time, as for the masks.
    if constexpr (isFloat)
        mod.renderFloat(image, passed);
    else
        mod.render8(image, passed);
    return fingerprint(image);
}

// A value on a 1/64 grid, which "%f" writes and reads back exactly.
float onGrid(float v) { return std::round(v * 64.0f) / 64.0f; }

// Moves one entry off its present value according to its kind; the first accessor that returns
// non-null decides. A kind without a branch, such as a file, is left alone, and so is a choice
// that offers nothing else. The effect is not told here: callers follow up with
// parameterChanged().
void changeValue(ModParameter& entry)
{
    if (ImageModVariableDataFloat* f = entry.asFloat()) {
        float lo = f->minimum, hi = f->maximum;
        // An infinite, NaN, empty or reversed range gives no usable span, so 0 to 1 stands in for
        // it.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
            lo = 0.0f;
            hi = 1.0f;
        }
        // Takes the point three eighths up the range, or five eighths if the entry is already
        // there. Over 0 to 100 that is 37.5, and 62.5 when the value was 37.5 before. Both are
        // whole multiples of 1/64, so the rounding leaves them as they are.
        float v = onGrid(lo + 0.375f * (hi - lo));
        if (v == f->value)
            v = onGrid(lo + 0.625f * (hi - lo));
        f->value = v;
    } else if (ImageModVariableDataChoice* c = entry.asChoice()) {
        // The number of options is read from the first group; without groups it is 0 and the entry
        // keeps its index.
        const int n = c->optionGroups.count > 0 ? c->optionGroups.items[0].count : 0;
        // Steps to the next option and wraps at the end: of three options, index 2 goes to 0. A
        // single option has no other to go to, and the test also avoids a remainder by zero.
        if (n > 1)
            c->selectedIndex = (c->selectedIndex + 1) % n;
    } else if (ImageModVariableDataColor* c = entry.asColor()) {
        // The fraction is dropped first, so the channel becomes a whole number. The shifts are not
        // multiples of 256, so a whole channel from 0 to 255 does change: red 230 becomes 327 and
        // wraps to 71. Each channel has its own shift, which keeps a grey from staying grey. Alpha
        // is set to opaque whatever it was.
        c->color.r = std::fmod(std::floor(c->color.r) + 97.0f, 256.0f);
        c->color.g = std::fmod(std::floor(c->color.g) + 53.0f, 256.0f);
        c->color.b = std::fmod(std::floor(c->color.b) + 171.0f, 256.0f);
        c->color.a = 255.0f;
    } else if (ImageModVariableDataCurve* c = entry.asCurve()) {
        CurvePointArray points;
        // On a cyclic curve 0 and 1 are the same place, so the first and last points share the
        // height 0.625. The open curve rises from 0.125 to 0.875 instead. All coordinates are
        // multiples of 1/8 and survive being written as text.
        if (c->curve.cyclic) {
            points.push(CurvePoint(0.0f, 0.625f));
            points.push(CurvePoint(0.375f, 0.25f));
            points.push(CurvePoint(1.0f, 0.625f));
        } else {
            points.push(CurvePoint(0.0f, 0.125f));
            points.push(CurvePoint(0.5f, 0.625f));
            points.push(CurvePoint(1.0f, 0.875f));
        }
        c->curve.setPoints(points);
        // Called after the points are replaced, so that the curve is brought in line with them
        // before anyone reads it.
        c->curve.update();
    } else if (ImageModVariableDataPixel* p = entry.asPixel()) {
        // Keeps the number of points and gives each a place of its own: 0.375, 0.625 for the first
        // and 0.4375, 0.5 for the second. Swapped points or swapped coordinates would therefore
        // show.
        for (int i = 0; i < p->points.count; ++i) {
            p->points.items[i].x = 0.375f + 0.0625f * float(i);
            p->points.items[i].y = 0.625f - 0.125f * float(i);
        }
    } else if (ImageModVariableDataMultiChoice* m = entry.asMultiChoice()) {
        // Needs two options, since it selects indexes 1 and 0. They are pushed in falling order,
        // so a round trip that sorts the selection is noticed.
        if (m->options.count > 1) {
            m->selection.clear();
            m->selection.push(1);
            m->selection.push(0);
        }
    } else if (ImageModVariableDataButton* b = entry.asButton()) {
        // A line break, angle brackets, an ampersand and quotes all need care when text is stored
        // as XML, so a writer or reader that mishandles one of them returns another string.
        b->storedText = GrowString("first line\nsecond <line> & \"quoted\"");
    } else if (ImageModVariableDataBoundary* b = entry.asBoundary()) {
        // Four different edges, so that two exchanged ones are noticed; each is a multiple of 1/16
        // and thus exact as a float and as text.
        b->edge1 = 0.0625f;
        b->edge2 = 0.125f;
        b->edge3 = 0.1875f;
        b->edge4 = 0.25f;
    }
}

} // namespace

// GoogleTest finds this by argument-dependent lookup and prints the label for a case, where it
// would otherwise dump the object's bytes.
void PrintTo(const ModCase& c, std::ostream* out) { *out << c.label; }

// The folder is made on the first call and shared by everyone after that, so fixture names must
// not clash. The returned reference stays valid until the static is destroyed at exit.
const std::string& fixtureFolder()
{
    static FixtureFolder folder;
    return folder.path;
}

// Each factory returns a new object that the caller owns, so a test may change it without
// affecting others. Entries marked kMaskCase are selectors. A suffix such as V1 marks a case built
// with an older version number, where the class keeps more than one.
const std::vector<ModCase>& allModCases()
{
    // Filled once, on the first call. The folder is created inside this initialiser and so is
    // complete before the table is, which means it is also destroyed after the table.
    static const std::vector<ModCase> cases = [] {
        // The paths are locals of the initialiser; the factories that need them capture by value,
        // because they are called long after it has returned.
        const std::string cube = writeCubeFile(fixtureFolder());
        const std::string frame = writeFramePicture(fixtureFolder());
        const std::string logo = writeLogoPicture(fixtureFolder());
        std::vector<ModCase> c = {
            {"Exposure", [] { return new ImageModExposure(1.5f); }},
            {"Brightness", [] { return new ImageModBrightness(1.25f); }},
            {"Contrast", [] { return new ImageModContrast(1.5f, 90.0f, 2); }},
            {"ContrastV1", [] { return new ImageModContrast(1.5f, 90.0f, 1); }},
            {"Saturation", [] { return new ImageModSaturation(1.5f, 2); }},
            {"SaturationV1", [] { return new ImageModSaturation(1.5f, 1); }},
            {"MultiTool", [] { return new ImageModMultiTool(3); }},
            {"MultiToolV2", [] { return new ImageModMultiTool(2); }},
            {"MultiToolV1", [] { return new ImageModMultiTool(1); }},
            {"Matte", [] { return new ImageModMatte(0.5f, 0.25f); }},
            {"WhitePoint", [] { return new ImageModWhitePoint(ColorRGBA(230.0f, 245.0f, 250.0f, 255.0f)); }},
            {"ToneCurve", [] { return new ImageModToneCurve(1.0f, Curve("0 0 .25 .3 .75 .7 1 1"), 0); }},
            {"ToneCurveMethod1", [] { return new ImageModToneCurve(1.0f, Curve("0 0 .25 .3 .75 .7 1 1"), 1); }},
            {"RGBCurves", [] { return new ImageModRGBCurves(Curve("0 0 .5 .6 1 1"), Curve(0), Curve("0 .1 1 .9"), Curve(0), 1.0f); }},
            {"ComponentCurve", [] { return new ImageModComponentCurve(1.0f, Curve("0 0 .5 .6 1 1")); }},
            {"ExposureCurve", [] { return new ImageModExposureCurve(1.0f, Curve("0 .5 .5 .7 1 .4"), 2); }},
            {"ExposureCurveV1", [] { return new ImageModExposureCurve(1.0f, Curve("0 .5 .5 .7 1 .4"), 1); }},
            {"AutoEnhance", [] { return new ImageModAutoEnhance(0.75f, 0); }},
            {"AutoEnhanceMethod1", [] { return new ImageModAutoEnhance(0.75f, 1); }},
            {"AdvancedContrast", [] { return new ImageModAdvancedContrast(1.5f, 90.0f, 0); }},
            {"Dynamics", [] { return new ImageModDynamics(0.5f, 20.0f, 0); }},
            {"ShadowsMidsHighs", [] { return new ImageModShadowsMidsHighs(0.25f, 0.125f, -0.25f, 2); }},
            {"SpotExposure", [] { return new ImageModSpotExposure(); }},
            {"HueShift", [] { return new ImageModHueShift(1.0f, Curve("0 .5 .25 .7 .5 .5 .75 .3 1 .5"), 3); }},
            {"HueBrightness", [] { return new ImageModHueBrightness(1.0f, Curve("0 .5 .25 .7 .5 .5 .75 .3 1 .5")); }},
            {"SaturationCurve", [] { return new ImageModSaturationCurve(1.0f, Curve("0 .5 .25 .7 .5 .5 .75 .3 1 .5")); }},
            {"ColorizeCurve", [] { return new ImageModColorizeCurve(); }},
            {"ColorizeNoCurve", [] { return new ImageModColorizeNoCurve(); }},
            {"ColorWheels", [] {
                 return new ImageModColorWheels(ColorRGBA(0.0f, 40.0f, 120.0f, 0.0f), ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f),
                                                ColorRGBA(200.0f, 140.0f, 20.0f, 0.0f), ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f));
             }},
            {"SplitTone", [] { return new ImageModSplitTone(); }},
            {"ChannelMixer", [] { return new ImageModChannelMixer(); }},
            {"ColorBalance", [] { return new ImageModColorBalance(1.0f, 0.25f, -0.125f, 0.0625f); }},
            {"ColorTemperature", [] { return new ImageModColorTemperature(0.5f, 4); }},
            {"FilteredBW", [] { return new ImageModFilteredBW(); }},
            {"LUT3D", [cube] { return new ImageModLUT3D(GrowString(cube.c_str())); }},
            {"BlurGaussian", [] { return new ImageModBlur(20.0f, 100.0f, 0); }},
            {"BlurBox", [] { return new ImageModBlur(20.0f, 75.0f, 1); }},
            {"BlurCircle", [] { return new ImageModBlur(20.0f, 100.0f, 2); }},
            {"Lightleak", [] {
                 auto* mod = new ImageModLightleak();
                 // Values the constructor does not take are set by position. An entry inserted
                 // before this one would shift the index, and a wrong kind makes asFloat() return
                 // null, which is not checked here.
                 mod->parameterAt(1)->asFloat()->value = 37.0f;
                 return mod;
             }},
            {"Grain", [] { return new ImageModGrainFast(60.0f, 80.0f, 30.0f, 3); }},
            {"GrainV2", [] { return new ImageModGrainFast(60.0f, 80.0f, 30.0f, 2); }},
            {"GrainV1", [] { return new ImageModGrainFast(60.0f, 80.0f, 30.0f, 1); }},
            {"Bokeh", [] {
                 auto* mod = new ImageModBokeh(0.8f, 0.6f);
                 mod->parameterAt(4)->asFloat()->value = 12.5f;
                 return mod;
             }},
            {"BokehHighlights", [] {
                 auto* mod = new ImageModBokeh(0.8f, 0.6f);
                 // The option is named by the class's own constant, which holds even if the list
                 // is reordered; the number entries beside it still go by position.
                 mod->parameterAt(3)->asChoice()->selectedIndex = ImageModBokeh::kHighlights;
                 mod->parameterAt(4)->asFloat()->value = 3.75f;
                 return mod;
             }},
            {"BokehWholeImage", [] {
                 auto* mod = new ImageModBokeh(0.8f, 0.6f);
                 mod->parameterAt(3)->asChoice()->selectedIndex = ImageModBokeh::kWholeImage;
                 mod->parameterAt(2)->asColor()->color = ColorRGBA(255.0f, 140.0f, 30.0f, 255.0f);
                 return mod;
             }},
            {"LensFlare", [] {
                 auto* mod = new ImageModLensFlare(0.8f, 2);
                 mod->parameterAt(1)->asFloat()->value = 21.5f;
                 mod->parameterAt(2)->asPixel()->points.items[0] = {0.2f, 0.3f};
                 return mod;
             }},
            {"LensFlareV1", [] {
                 auto* mod = new ImageModLensFlare(0.8f, 1);
                 mod->parameterAt(2)->asPixel()->points.items[0] = {3.0f, 2.0f};
                 mod->parameterAt(3)->asColor()->color = ColorRGBA(40.0f, 90.0f, 255.0f, 255.0f);
                 return mod;
             }},
            {"Vignette", [] { return new ImageModVignette(0.75f, 50.0f, 0.5f); }},
            {"VignetteLighten", [] { return new ImageModVignette(-1.0f, 20.0f, 0.75f); }},
            {"VignettePlaced", [] {
                 auto* vignette = new ImageModVignette(1.0f, 70.0f, 0.5f);
                 // Reaches the entry through the effect's own member, which does not depend on its
                 // position in the parameter list.
                 vignette->centerEntry->asPixel()->points.items[0] = {3.0f, 2.0f};
                 return vignette;
             }},
            {"RadialBlurGaussian", [] { return new ImageModRadialBlur(1.0f, 30.0f, 0.5f, 0); }},
            {"RadialBlurBox", [] { return new ImageModRadialBlur(1.0f, 50.0f, 0.4f, 1); }},
            {"RadialBlurCircle", [] { return new ImageModRadialBlur(1.0f, 50.0f, 0.4f, 2); }},
            {"RadialBlurPlaced", [] {
                 auto* blur = new ImageModRadialBlur(1.0f, 10.0f, 0.3f, 1);
                 blur->centerEntry->asPixel()->points.items[0] = {9.0f, 1.0f};
                 return blur;
             }},
            {"Sharpen", [] { return new ImageModSharpen(60.0f, 2); }},
            {"SharpenV1", [] { return new ImageModSharpen(60.0f, 1); }},
            {"GammaLegacy", [] { return new ImageModGammaLegacy(1.5f, 2); }},
            {"GammaLegacyV1", [] { return new ImageModGammaLegacy(1.5f, 1); }},
            {"ChannelMixerGreyscale", [] { return new ImageModChannelMixerGreyscale(); }},
            {"Highlights", [] { return new ImageModHighlights(1.5f, 0.0f, 2); }},
            {"HighlightsV1", [] { return new ImageModHighlights(0.6f, 0.0f, 1); }},
            {"Shadows", [] { return new ImageModShadows(0.6f, 2); }},
            {"ShadowsV1", [] { return new ImageModShadows(1.5f, 1); }},
            {"LuminanceContrast", [] { return new ImageModLuminanceContrast(1.4f, 100.0f); }},
            {"LuminanceCurve", [] { return new ImageModLuminanceCurve(0.8f, Curve("0 0 .5 .65 1 1")); }},
            {"RGBCombinedCurve", [] { return new ImageModRGBCombinedCurve(0.8f, Curve("0 .05 .5 .4 1 1")); }},
            {"ContrastAndSaturation", [] { return new ImageModContrastAndSaturation(1.4f, 100.0f); }},
            {"LabCurves", [] {
                 return new ImageModLabCurves(Curve("0 .1 1 1"), Curve("0 0 .5 .6 1 1"), Curve(0), 1.0f);
             }},
            {"Tint", [] { return new ImageModTint(0.4f, ColorRGBA(40.0f, 120.0f, 220.0f, 255.0f)); }},
            {"WhiteBalanceLegacy", [] { return new ImageModWhiteBalance(0.5f, ColorRGBA(230.0f, 200.0f, 150.0f, 255.0f)); }},
            {"RGBSwap", [] {
                 return new ImageModRGBSwap(ColorRGBA(0.0f, 0.0f, 255.0f, 255.0f), ColorRGBA(0.0f, 200.0f, 40.0f, 255.0f),
                                            ColorRGBA(255.0f, 0.0f, 0.0f, 255.0f));
             }},
            {"SelectiveColor", [] { return new ImageModSelectiveColor(ColorRGBA(229.0f, 182.0f, 171.0f, 255.0f), 30.0f, 0.2f); }},
            {"ColorCorrector", [] {
                 return new ImageModColorCorrector(0.8f, ColorRGBA(20.0f, 40.0f, 120.0f, 255.0f), ColorRGBA(),
                                                   ColorRGBA(250.0f, 200.0f, 100.0f, 255.0f));
             }},
            {"ColorFilter", [] { return new ImageModColorFilter(0.6f, ColorRGBA(255.0f, 127.0f, 40.0f, 255.0f)); }},
            {"Colorize", [] { return new ImageModColorize(0.5f, ColorRGBA(255.0f, 90.0f, 0.0f, 255.0f)); }},
            {"Dye", [] { return new ImageModDye(2, 0.6f, ColorRGBA(40.0f, 90.0f, 250.0f, 255.0f)); }},
            {"DyeV1", [] { return new ImageModDye(1, 0.6f, ColorRGBA(40.0f, 90.0f, 250.0f, 255.0f)); }},
            {"Discolor", [] { return new ImageModDiscolor(0.8f, 5.0f, ColorRGBA(255.0f, 127.0f, 0.0f, 255.0f), 1.2f, 0.9f); }},
            {"Noise", [] { return new ImageModNoise(40.0f, 20.0f, 0.0f, 4); }},
            {"NoiseV2", [] { return new ImageModNoise(40.0f, 20.0f, 0.0f, 2); }},
            {"NoiseV1", [] { return new ImageModNoise(40.0f, 20.0f, 0.0f, 1); }},
            {"GrainLegacy", [] { return new ImageModGrainLegacy(40.0f, 30.0f, 60.0f); }},
            // The camera looks at the versions the program creates them with.
            {"Look1958", [] { return new ImageMod1958(2); }},
            {"Look1962", [] { return new ImageMod1962(4); }},
            {"Look1974", [] { return new ImageMod1974(3); }},
            {"LookAutochrome", [] { return new ImageModAutochrome(3); }},
            {"LookColorcross", [] { return new ImageModColorcross(1.0f, 0.0f, 2); }},
            {"LookLolo", [] { return new ImageModLolo(); }},
            {"LookMagazine", [] { return new ImageModMagazine(3); }},
            {"LookMatte", [] { return new ImageModMatteLegacy(4); }},
            {"LookMono", [] { return new ImageModMono(1.0f, 0.0f, 2); }},
            {"LookSilver", [] { return new ImageModSilver(2); }},
            {"Look1983", [] { return new ImageMod1983(3); }},
            {"LookHelga", [] { return new ImageModHelga(2); }},
            {"LookInstant", [] { return new ImageModInstant(2); }},
            {"LookItaliano", [] { return new ImageModItaliano(2); }},
            {"LookPoolside", [] { return new ImageModPoolside(2); }},
            {"LookSkater", [] { return new ImageModSkater(3); }},
            {"LookWedding", [] { return new ImageModWedding(); }},
            {"LookHipster", [] { return new ImageModHipster(); }},
            {"LookPlastic", [] { return new ImageModPlastic(); }},
            {"LookSaloon", [] { return new ImageModSaloon(); }},
            {"ColorSelector", [] { return new ImageModColorSelector(ColorRGBA(200.0f, 120.0f, 60.0f, 255.0f)); }, kMaskCase},
            {"HueSelector", [] { return new ImageModHueSelector(); }, kMaskCase},
            {"HSVSelector", [] {
                 return new ImageModHSVSelector(Curve("0 1 .5 0 1 1"), Curve("0 0 1 1"), Curve("0 .2 1 1"));
             }, kMaskCase},
            {"LuminanceSelector", [] { return new ImageModLuminanceSelector(); }, kMaskCase},
            {"GradientSelector", [] { return new ImageModGradientSelector(); }, kMaskCase},
            {"SpotSelector", [] { return new ImageModSpotSelector(); }, kMaskCase},
            {"SpotSelectorLegacy", [] { return new ImageModSpotSelectorLegacy(100.0f, 10.0f, 50.0f, 0); }, kMaskCase},
            {"ImageSelector", [] { return new ImageModImageSelector(); }, kMaskCase},
            {"ImageSelectorPainted", [] {
                 auto* mask = new ImageModImageSelector();
                 // The shared pointer keeps the mask picture alive while it is painted, and the
                 // lock taken on the next line keeps other users of the mask out. The lock is
                 // declared later and therefore released first, on return.
                 std::shared_ptr<IntImage> painted = mask->maskImage();
                 std::unique_lock<std::mutex> hold = mask->lockMask();
                 uint16_t* samples = painted->data16();
                 // Paints every third row of the left half with a ramp and leaves the other
                 // samples as constructed, so the mask has hard edges between rows and a gradient
                 // along them. The product fits 16 bits up to x = 1074, which gives 65514; 1075
                 // would wrap to 39.
                 for (int y = 0; y < painted->height; y += 3)
                     for (int x = 0; x < painted->width / 2; ++x)
                         samples[size_t(y) * size_t(painted->width) + size_t(x)] = uint16_t(x * 61);
                 return mask;
             }, kMaskCase},
            {"BitmapSelector", [] { return new ImageModBitmapSelector(); }, kMaskCase},
            {"BitmapSelectorCaptured", [] {
                 // Captured on a picture smaller than the ones it is then applied to.
                 auto* mask = new ImageModBitmapSelector();
                 ImageModGradientSelector gradient;
                 // The fixed seed makes this the same 5 x 3 picture on each call, so two masks
                 // from this factory are captured from equal input.
                 const FloatImage small = randomFloatImage(5, 3, 3, 1);
                 mask->captureMaskFloat(gradient, small);
                 return mask;
             }, kMaskCase},
            {"SelectorPointerArray", [] { return new ImageModSelectorPointerArray(); }, kMaskCase},
            {"Crop", [] { return new ImageModCrop(); }},
            {"AspectRatio", [] { return new ImageModAspectRatio(); }},
            {"MaximumSize", [] { return new ImageModConstrainSize(2); }},
            {"MaximumSizeV1", [] { return new ImageModConstrainSize(1); }},
            {"ExactSize", [] { return new ImageModExactSize(); }},
            {"FillBorder", [] { return new ImageModBorderFillout(ColorRGBA(30.0f, 60.0f, 90.0f, 255.0f), 1.0f); }},
            {"FillBorderRatio", [] {
                 auto* border = new ImageModBorderFillout(ColorRGBA(200.0f, 10.0f, 10.0f, 128.0f), 0.75f);
                 border->methodEntry->asChoice()->selectedIndex = 1;
                 // Reported after the new method is stored, so that the effect reacts to the
                 // method it now has.
                 border->parameterChanged(0);
                 return border;
             }},
            {"FillBorderV1", [] {
                 auto* border = new ImageModBorderFillout(ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f), 1.5f);
                 // This constructor call takes no version, so the older behaviour is selected on
                 // the finished object.
                 border->setVersion(1);
                 return border;
             }},
            {"BasicBorder", [] { return new ImageModBorderPlain(true, ColorRGBA(250.0f, 240.0f, 230.0f, 255.0f), 5.0f, 0.0f); }},
            {"BasicBorderRounded", [] {
                 auto* border = new ImageModBorderPlain(true, ColorRGBA(20.0f, 20.0f, 20.0f, 200.0f), 8.0f, 0.0f);
                 border->parameterAt(1)->asFloat()->value = 40.0f;
                 return border;
             }},
            {"StraightBorder", [] { return new ImageModBorderPlain(false, ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f), 5.0f, 0.0f); }},
            {"StraightBorderRounded", [] { return new ImageModBorderPlain(false, ColorRGBA(0.0f, 90.0f, 0.0f, 255.0f), 12.0f, 25.0f); }},
            {"ColorProfile", [] { return new ImageModColorProfile(DMColorManager::ProfileSrgb); }},
            {"TextOverlay", [] { return new ImageModTextOverlay(); }},
            {"TextOverlayShadowed", [] {
                 auto* text = new ImageModTextOverlay();
                 text->parameterAt(9)->asFloat()->value = 60.0f;  // Shadow Strength
                 text->parameterAt(2)->asFloat()->value = 180.0f; // Size
                 return text;
             }},
            {"ChromaKey", [] { return new ImageModErase(ColorRGBA(40.0f, 200.0f, 60.0f, 255.0f)); }},
            {"ChromaKeyV1", [] {
                 auto* key = new ImageModErase(ColorRGBA(40.0f, 200.0f, 60.0f, 255.0f));
                 // Sets the version before the tolerance, so the tolerance written next is the one
                 // that stands.
                 key->setVersion(1);
                 key->toleranceEntry->asFloat()->value = 0.3f;
                 return key;
             }},
            {"DeadPixel", [] { return new ImageModStuckPixel(2); }},
            {"DeadPixelPicked", [] {
                 auto* fix = new ImageModStuckPixel(2);
                 fix->pixelEntry->asPixel()->points.items[0] = {7.0f, 4.0f};
                 fix->parameterAt(2)->asFloat()->value = 3.0f;
                 // Sent once the picked pixel and entry 2 both have their values, so the effect
                 // reacts to the finished set and not to half of it.
                 fix->parameterChanged(3);
                 return fix;
             }},
            {"DeadPixelV1", [] {
                 auto* fix = new ImageModStuckPixel(1);
                 fix->pixelEntry->asPixel()->points.items[0] = {5.0f, 6.0f};
                 fix->parameterChanged(3);
                 return fix;
             }},
            {"Notes", [] { return new ImageModNotes(); }},
            {"ImageBorder", [frame] { return withFile(new ImageModBorderFileCustom(), frame); }},
            {"ImageBorderEmpty", [] { return new ImageModBorderFileCustom(); }},
            {"ImageOverlayFill", [logo] { return withFile(new ImageModOverlayImage(), logo); }},
            {"ImageOverlayFitScreen", [logo] {
                 auto* overlay = withFile(new ImageModOverlayImage(), logo);
                 overlay->parameterAt(1)->asBoundary()->edge1 = 0.1f;
                 overlay->parameterAt(3)->asChoice()->selectedIndex = 1;  // Screen
                 overlay->parameterAt(4)->asChoice()->selectedIndex = 1;  // Bounds Fit
                 // Entries 1 and 3 are written without a notice of their own; this one call
                 // follows when all three values are in place.
                 overlay->parameterChanged(4);
                 return overlay;
             }},
            {"ImageOverlayFreeform", [logo] {
                 auto* overlay = withFile(new ImageModOverlayImage(), logo);
                 overlay->parameterAt(4)->asChoice()->selectedIndex = 2;
                 overlay->parameterChanged(4);
                 // The point is moved only after the change of entry 4 has been reported, so
                 // nothing the effect does in reply can overwrite it. It is the second point of
                 // the entry, which must therefore hold at least two.
                 overlay->parameterAt(5)->asPixel()->points.items[1] = {0.9f, 0.2f};
                 return overlay;
             }},
            {"Watermark", [logo] { return withFile(new ImageModWatermark(), logo); }},
            {"WatermarkCenterOwnSize", [logo] {
                 auto* mark = withFile(new ImageModWatermark(), logo);
                 // Both entries are changed after withFile() has set the logo and reported it, and
                 // no further notice is sent, so the effect has to read them when it renders.
                 mark->parameterAt(1)->asChoice()->selectedIndex = 8;
                 mark->parameterAt(3)->asFloat()->value = 0.0f;
                 return mark;
             }},
        };
        return c;
    }();
    return cases;
}

// Built on the first call and then shared, read-only, by all tests. It holds defaults, unlike the
// case table: a prototype stands for a kind of effect, not for a particular setting. An effect
// added to the case table needs an entry here too if it is to be found in this registry.
const ModRegistry& fullRegistry()
{
    // The registry lives on the heap behind a static pointer and is not destroyed at exit, so it
    // and its prototypes stay usable while other statics are being torn down.
    static ModRegistry* registry = [] {
        auto* r = new ModRegistry;
        const std::string cube = writeCubeFile(fixtureFolder());
        r->addPrototype(new ImageModExposure());
        r->addPrototype(new ImageModBrightness());
        r->addPrototype(new ImageModContrast());
        r->addPrototype(new ImageModSaturation());
        r->addPrototype(new ImageModMultiTool());
        r->addPrototype(new ImageModMatte());
        r->addPrototype(new ImageModWhitePoint());
        r->addPrototype(new ImageModToneCurve());
        r->addPrototype(new ImageModRGBCurves());
        r->addPrototype(new ImageModComponentCurve());
        r->addPrototype(new ImageModExposureCurve());
        r->addPrototype(new ImageModAutoEnhance());
        r->addPrototype(new ImageModAdvancedContrast());
        r->addPrototype(new ImageModDynamics());
        r->addPrototype(new ImageModShadowsMidsHighs());
        r->addPrototype(new ImageModSpotExposure());
        r->addPrototype(new ImageModHueShift());
        r->addPrototype(new ImageModHueBrightness());
        r->addPrototype(new ImageModSaturationCurve());
        r->addPrototype(new ImageModColorizeCurve());
        r->addPrototype(new ImageModColorizeNoCurve());
        r->addPrototype(new ImageModColorWheels());
        r->addPrototype(new ImageModSplitTone());
        r->addPrototype(new ImageModChannelMixer());
        r->addPrototype(new ImageModColorBalance());
        r->addPrototype(new ImageModColorTemperature());
        r->addPrototype(new ImageModFilteredBW());
        r->addPrototype(new ImageModLUT3D());
        r->addPrototype(new ImageModBlur());
        r->addPrototype(new ImageModLightleak());
        r->addPrototype(new ImageModGrainFast());
        r->addPrototype(new ImageModBokeh());
        r->addPrototype(new ImageModLensFlare());
        r->addPrototype(new ImageModVignette());
        r->addPrototype(new ImageModRadialBlur());
        r->addPrototype(new ImageModSharpen());
        r->addPrototype(new ImageModColorSelector());
        r->addPrototype(new ImageModHueSelector());
        // The curves are passed explicitly, one for each of the mask's three components.
        r->addPrototype(new ImageModHSVSelector(Curve(0), Curve(0), Curve(0)));
        r->addPrototype(new ImageModLuminanceSelector());
        r->addPrototype(new ImageModGradientSelector());
        r->addPrototype(new ImageModSpotSelector());
        r->addPrototype(new ImageModSpotSelectorLegacy());
        r->addPrototype(new ImageModImageSelector());
        r->addPrototype(new ImageModBitmapSelector());
        r->addPrototype(new ImageModSelectorPointerArray());
        r->addPrototype(new ImageModCrop());
        r->addPrototype(new ImageModAspectRatio());
        r->addPrototype(new ImageModConstrainSize(2));
        r->addPrototype(new ImageModExactSize());
        r->addPrototype(new ImageModBorderFillout());
        // One class serves two effects and the flag tells them apart: the case table uses true for
        // BasicBorder and false for StraightBorder. Both need a prototype.
        r->addPrototype(new ImageModBorderPlain(true));
        r->addPrototype(new ImageModBorderPlain(false));
        r->addPrototype(new ImageModColorProfile());
        r->addPrototype(new ImageModTextOverlay());
        r->addPrototype(new ImageModErase());
        r->addPrototype(new ImageModStuckPixel());
        r->addPrototype(new ImageModNotes());
        r->addPrototype(new ImageModBorderFileCustom());
        r->addPrototype(new ImageModOverlayImage());
        r->addPrototype(new ImageModWatermark());
        // The main window registers the legacy list after the panel's lists (it holds a crop
        // and the older spot mask again). Grain Legacy is in no list of the program; here it
        // is, so that the round trips of the table cover it too.
        GrowArray<ImageMod*> legacy;
        // Fills the array with pointers, which the loop hands on to the registry one by one in
        // list order.
        legacyModList(legacy);
        for (int i = 0; i < legacy.count; ++i)
            r->addPrototype(legacy.items[i]);
        r->addPrototype(new ImageModGrainLegacy());
        GrowArray<ImageMod*> cameras, more;
        // One call fills two lists; both are registered, the first completely before the second.
        cameraModList(cameras, more);
        for (int i = 0; i < cameras.count; ++i)
            r->addPrototype(cameras.items[i]);
        for (int i = 0; i < more.count; ++i)
            r->addPrototype(more.items[i]);
        return r;
    }();
    return *registry;
}

// Samples lie from 0 up to, but not including, 255. The same size and seed give the same picture
// within one standard library; the standard does not fix how the distribution turns random bits
// into floats, so stored values from elsewhere need not match.
FloatImage randomFloatImage(int width, int height, int channels, uint32_t seed)
{
    FloatImage image(width, height, channels);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(0.0f, 255.0f);
    // Counts with the image's own pixel width, which is what its buffer is measured in. The
    // factors are widened first, so a large picture does not overflow int.
    const size_t n = size_t(width) * size_t(height) * size_t(image.fPixelWidth);
    for (size_t i = 0; i < n; ++i)
        image.data[i] = sample(random);
    return image;
}

// Uses the lowest eight bits of each random number. The generator's sequence is laid down by the
// C++ standard, so a seed gives the same bytes on any platform, which the float version cannot
// promise.
ByteImage randomByteImage(int width, int height, int channels, uint32_t seed)
{
    ByteImage image(width, height, channels);
    std::mt19937 random(seed);
    const size_t n = size_t(width) * size_t(height) * size_t(image.fPixelWidth);
    for (size_t i = 0; i < n; ++i)
        image.data[i] = uint8_t(random() & 0xFF);
    return image;
}

// Three 32-bit numbers for the size, then the samples as they lie in memory. A 4 x 2 picture with
// a pixel width of 3 gives 12 + 24 = 36 bytes for byte samples and 12 + 96 = 108 for floats. The
// byte order is the machine's, so compare fingerprints made on the same kind of machine.
template <typename T>
static std::vector<uint8_t> fingerprintImpl(const ImageBuffer<T>& image)
{
    std::vector<uint8_t> out(3 * sizeof(int32_t));
    // With the size in front, a 4 x 2 and a 2 x 4 picture differ even when their samples are
    // equal, and a resizing effect is seen to have changed the size.
    const int32_t head[3] = {image.width, image.height, image.fPixelWidth};
    std::memcpy(out.data(), head, sizeof head);
    const size_t n = size_t(image.width) * size_t(image.height) * size_t(image.fPixelWidth) * sizeof(T);
    // An image without samples still gets a fingerprint, the 12 bytes of its size.
    if (image.data && n > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.data);
        out.insert(out.end(), bytes, bytes + n);
    }
    return out;
}

std::vector<uint8_t> fingerprint(const FloatImage& image) { return fingerprintImpl(image); }
std::vector<uint8_t> fingerprint(const ByteImage& image) { return fingerprintImpl(image); }

// Renders as a full image without a mask. For a selector the result also starts with its mask
// values, so it is not laid out like the fingerprint of a picture.
std::vector<uint8_t> renderFingerprint(ImageMod& mod, const FloatImage& image) { return renderImpl(mod, image); }
std::vector<uint8_t> renderFingerprint(ImageMod& mod, const ByteImage& image) { return renderImpl(mod, image); }

// The null passed here is the missing effect mask. For a selector, a kind other than FullImage
// returns mask values only, so compare results of the same kind with each other.
std::vector<uint8_t> renderWithContext(ImageMod& mod, const FloatImage& image, ContextKind kind)
{
    return renderImpl(mod, image, nullptr, kind);
}

std::vector<uint8_t> renderWithContext(ImageMod& mod, const ByteImage& image, ContextKind kind)
{
    return renderImpl(mod, image, nullptr, kind);
}

// Renders the effect through the mask on a full-image context. mod must not itself be a selector:
// the selector path returns earlier and the mask would have no influence. The mask is prepared
// anew on each call, so one selector can serve pictures of different sizes in turn.
std::vector<uint8_t> renderMaskedFingerprint(ImageMod& mod, const FloatImage& image, ImageModSelector& mask)
{
    return renderImpl(mod, image, &mask);
}

std::vector<uint8_t> renderMaskedFingerprint(ImageMod& mod, const ByteImage& image, ImageModSelector& mask)
{
    return renderImpl(mod, image, &mask);
}

// Returns false, with nothing changed and no notice sent, when the index yields no entry or the
// entry is of a kind that changeValue() has no branch for. True means that the change was tried
// and reported: a choice with a single option still keeps its value.
bool setNonDefaultValue(ImageMod& mod, int32_t index)
{
    ModParameter* entry = mod.parameterAt(index);
    // These are the kinds handled by changeValue(); a branch added there has to be added here as
    // well, or this function goes on refusing the kind.
    if (!entry || !(entry->asFloat() || entry->asChoice() || entry->asColor() || entry->asCurve() ||
                    entry->asPixel() || entry->asMultiChoice() || entry->asBoundary() || entry->asButton()))
        return false;
    changeValue(*entry);
    mod.parameterChanged(index);
    return true;
}

// Changes the entries in order and reports each one before going to the next, so a later entry is
// changed in the state that the effect's reaction to the earlier ones has left. Unlike the single
// version, it also sends the notice for entries whose kind it cannot change.
void setNonDefaultValues(ImageMod& mod)
{
    // The count is asked for again on each round, so the loop keeps to the current list if a
    // notice alters its length.
    for (int32_t i = 0; i < mod.parameterCount(); ++i) {
        ModParameter* entry = mod.parameterAt(i);
        if (!entry)
            continue;
        changeValue(*entry);
        mod.parameterChanged(i);
    }
}

} // namespace integration
