// Fuzz target: the filter-file reader on arbitrary bytes against a registry of real
// effects and one mod with an entry of every value type; what it reads is written
// back and read again.
#include <cstddef>
#include <cstdint>

#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ModRegistry.h"
#include "mods/photographic/ImageModBlur.h"
#include "mods/tone_color/ImageModContrast.h"
#include "mods/tone_color/ImageModExposure.h"
#include "mods/tone_color/ImageModRGBCurves.h"
#include "mods/tone_color/ImageModSaturation.h"
#include "mods/tone_color/ImageModToneCurve.h"
#include "mods/utility/ImageModNotes.h"
#include "mods/utility/ImageModStuckPixel.h"
#include "mods/utility/ImageModTextOverlay.h"
#include "tests/fuzz/FuzzTempFile.h"

namespace {

// Gives the reader and writer a prototype whose entries cover the value kinds, so that input
// naming this mod can reach the code for each of them.
class FuzzAllTypes : public ImageMod {
public:
    FuzzAllTypes() : ImageMod("Fuzz All Types", "")
    {
        ModParameter f("Amount", true);
        f.setFloat(0.5f, 0.0f, 1.0f, true, true);
        addParameter(f);
        ModParameter c("Hue", true);
        // The curve has to exist before asCurve() is dereferenced on the next line.
        c.ensureCurve();
        c.asCurve()->curve.setCyclic(true);
        c.controlStyle = 10;
        addParameter(c);
        ModParameter k("Color", true);
        k.setColor(ColorRGBA(1.0f, 2.0f, 3.0f, 255.0f));
        addParameter(k);
        ModParameter b("Text", true);
        b.value = new ImageModVariableDataButton(1, GrowString("x"));
        addParameter(b);
        ModParameter ch("Choice", true);
        // Groups of different lengths, three and two, so an index that fits the first group can be
        // out of range in the second.
        GrowArray<GrowStringArray> groups;
        groups.push(GrowStringArray{"Red", "Green", "Blue"});
        groups.push(GrowStringArray{"R", "G"});
        ch.value = new ImageModVariableDataChoice(groups, 0, -1, true);
        addParameter(ch);
        ModParameter m("Multi", true);
        m.value = new ImageModVariableDataMultiChoice(GrowStringArray{"A", "B", "C"}, 0);
        addParameter(m);
        ModParameter file("File", true);
        file.value = new ImageModVariableDataFile(GrowString(""), GrowStringArray{"png"});
        addParameter(file);
        ModParameter px("Points", true);
        px.value = new ImageModVariableDataPixel(0.5f, 0.5f, true, true);
        addParameter(px);
        ModParameter tag("Tag", true);
        tag.value = new ImageModVariableDataTag(GrowString("t"));
        addParameter(tag);
        ModParameter bounds("Bounds", true);
        bounds.setBoundary(0.05f, 0.05f, 0.05f, 0.05f);
        addParameter(bounds);
    }
    // Builds a fresh mod with the constructor's defaults; values set on this object are not
    // carried over.
    ImageMod* createInstance() const override { return new FuzzAllTypes(); }
};

// Built on the first call and kept until the process ends, so the returned reference stays valid
// and later inputs skip the setup.
const GrowArray<ImageMod*>& prototypes()
{
    static ModRegistry* registry = [] {
        auto* r = new ModRegistry();
        r->addPrototype(new ImageModExposure());
        r->addPrototype(new ImageModContrast());
        r->addPrototype(new ImageModSaturation());
        r->addPrototype(new ImageModToneCurve());
        r->addPrototype(new ImageModRGBCurves());
        r->addPrototype(new ImageModBlur());
        r->addPrototype(new ImageModTextOverlay());
        r->addPrototype(new ImageModStuckPixel());
        r->addPrototype(new ImageModNotes());
        r->addPrototype(new FuzzAllTypes());
        return r;
    }();
    return registry->prototypes();
}

// Takes over the mods the list points to; clearing it afterwards leaves no dangling pointers with
// the caller.
void deleteAll(GrowArray<ImageMod*>& mods)
{
    for (int32_t i = 0; i < mods.count; ++i)
        delete mods.items[i];
    mods.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so a single pair of files serves all inputs and is removed at normal exit.
    static fuzzsupport::TempFiles files;
    fuzzsupport::writeBytes(files.input, data, size);

    // Starts outside the accepted range 0 to 2, so a reader that returns without setting the
    // status also trips the trap.
    int32_t status = -1;
    GrowArray<ImageMod*> mods = readFilterFile(GrowString(files.input.c_str()), prototypes(), &status);
    if (status < 0 || status > 2)
        __builtin_trap();
    // An empty result is not written, and a failed write skips the second read, which would
    // otherwise see output left by an earlier input.
    if (mods.count > 0 && writeFilterFile(mods, GrowString(files.output.c_str()))) {
        int32_t again = -1;
        // The read-back makes its own list, separate from mods, so both are freed before the next
        // input.
        GrowArray<ImageMod*> back = readFilterFile(GrowString(files.output.c_str()), prototypes(), &again);
        deleteAll(back);
    }
    // Runs for each accepted status, since the reader may hand back mods with any of them.
    deleteAll(mods);
    return 0;
}
