#pragma once
// Test helpers shared by the cross-effect tests: the table of every concrete effect and
// mask, a registry holding one prototype of each, test images and render fingerprints.

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/ImageMod.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ImageModSelector;
class ModRegistry;

namespace integration {

struct ModCase {
    std::string label;                  // test name part: letters and digits only
    std::function<ImageMod*()> make;    // a new mod with typical constructor arguments
    // A mask (kind KindSelector), known without making one: the effect tables leave masks
    // out when every test process registers its tests, and a painted mask's picture alone
    // is 2000 x 2000 (a registry test checks the mark against each mod's kind).
    bool mask = false;
};
// The mark of a mask case in the table.
constexpr bool kMaskCase = true;
// Test output names a case by its label.
void PrintTo(const ModCase& c, std::ostream* out);

// Every concrete effect, mask, utility and colour-profile class, some in more than one
// typical configuration (versions, methods).
const std::vector<ModCase>& allModCases();
// One prototype of every class of the table (default constructors), as the filter reader
// needs them; built once.
const ModRegistry& fullRegistry();
// A folder of the process holding test files (the .cube table of the Cube LUT case).
const std::string& fixtureFolder();

FloatImage randomFloatImage(int width, int height, int channels, uint32_t seed);
ByteImage randomByteImage(int width, int height, int channels, uint32_t seed);

// The samples of an image as bytes (size and channel count first), for bit-exact compares.
std::vector<uint8_t> fingerprint(const FloatImage& image);
std::vector<uint8_t> fingerprint(const ByteImage& image);

// Renders the mod on copies of the image (with the analysis pass first when it asks for
// one); a mask is instead applied to a probe effect, and its strengths are appended.
std::vector<uint8_t> renderFingerprint(ImageMod& mod, const FloatImage& image);
std::vector<uint8_t> renderFingerprint(ImageMod& mod, const ByteImage& image);

// How a render receives its context: the full image's geometry, no context at all, a
// context without geometry, or a region of a larger, reduced output (as the viewer renders).
enum class ContextKind { FullImage, NoContext, NoGeometry, Region };
std::vector<uint8_t> renderWithContext(ImageMod& mod, const FloatImage& image, ContextKind kind);
std::vector<uint8_t> renderWithContext(ImageMod& mod, const ByteImage& image, ContextKind kind);

// Renders an effect limited by the mask (prepared on the image first); a mask mod renders
// as in renderFingerprint.
std::vector<uint8_t> renderMaskedFingerprint(ImageMod& mod, const FloatImage& image, ImageModSelector& mask);
std::vector<uint8_t> renderMaskedFingerprint(ImageMod& mod, const ByteImage& image, ImageModSelector& mask);

// Moves every entry value to a non-default value that a filter file stores exactly, and
// tells the mod after each change.
void setNonDefaultValues(ImageMod& mod);
// The same for one entry; false when the entry's type is left alone (file, tag).
bool setNonDefaultValue(ImageMod& mod, int32_t index);

} // namespace integration
