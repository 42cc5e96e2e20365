/*
 * Builds the table of camera looks that the look tests run over. Each line of the table names a
 * look class, a label, the versions to try and those versions whose recipe blurs, and a template
 * turns it into one case per version. A case holds functions that create the look and replay its
 * stages, so no look is constructed while the table is built.
 */
#include "tests/mods/styles/StyleTestSupport.h"

#include <type_traits>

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

namespace styletest {

namespace {

// The look made by its own constructor, then given the case's version.
template <typename Look>
std::function<ImageMod*()> made(int version)
{
    // Each call allocates a new look with a plain new, and the caller has to take ownership of it.
    return [version] {
        ImageMod* look = new Look();
        look->setVersion(version);
        return look;
    };
}

// Looks whose recipe is a pixel pass of their own have no stages to record; the looks
// whose constructor takes no version have one recipe for all.
template <typename Look, bool pixelPass = false>
void add(std::vector<LookCase>& cases, const char* name, std::initializer_list<int> versions,
         std::initializer_list<int> blurring = {})
{
    // Worked out from the constructors at compile time, so the value is the same for every version
    // of a look.
    constexpr bool versioned = !std::is_default_constructible_v<Look> || std::is_constructible_v<Look, int>;
    for (const int v : versions) {
        // True only if this version is in the blurring list; with the default empty list the loop
        // does not run and it stays false.
        bool blurs = false;
        for (const int b : blurring)
            blurs = blurs || b == v;
        std::function<void(const ImageMod&, StageSink&, const ApplyContext*)> stages;
        // For pixel-pass looks stagesOf is not even instantiated, so they need no runStages; their
        // function stays empty and must be tested before it is called.
        if constexpr (!pixelPass)
            stages = stagesOf<Look>();
        cases.push_back({std::string(name) + "V" + std::to_string(v), made<Look>(v), stages, blurs, versioned});
    }
}

} // namespace

// Built on the first call and then kept, so the returned reference stays valid for later callers.
const std::vector<LookCase>& lookCases()
{
    static const std::vector<LookCase> cases = [] {
        std::vector<LookCase> c;
        add<ImageMod1958>(c, "L1958", {2, 1}, {2});
        // Gives five cases in the order written, L1962V4, V3, V2, V5 and V1, of which only L1962V4
        // is marked as blurring.
        add<ImageMod1962>(c, "L1962", {4, 3, 2, 5, 1}, {4});
        add<ImageMod1974>(c, "L1974", {3, 2, 1}, {3});
        add<ImageModAutochrome>(c, "Autochrome", {3, 2, 1}, {3});
        add<ImageModColorcross, true>(c, "Colorcross", {2, 1});
        add<ImageModLolo>(c, "Lolo", {1, 7});
        add<ImageModMagazine>(c, "Magazine", {3, 2, 1});
        add<ImageModMatteLegacy>(c, "Matte", {4, 3, 2, 1});
        add<ImageModMono>(c, "Mono", {2, 1});
        add<ImageModSilver>(c, "Silver", {2, 1});
        add<ImageMod1983>(c, "L1983", {3, 2, 1}, {3});
        add<ImageModHelga>(c, "Helga", {2, 3, 1}, {2});
        add<ImageModInstant>(c, "Instant", {2, 1}, {2});
        add<ImageModItaliano>(c, "Italiano", {2, 1}, {2});
        add<ImageModPoolside>(c, "Poolside", {2, 1});
        add<ImageModSkater>(c, "Skater", {3, 2, 1}, {3});
        add<ImageModWedding>(c, "Wedding", {1, 2});
        add<ImageModHipster>(c, "Hipster", {1, 2});
        add<ImageModPlastic>(c, "Plastic", {1, 2});
        add<ImageModSaloon>(c, "Saloon", {1, 2});
        return c;
    }();
    return cases;
}

} // namespace styletest
