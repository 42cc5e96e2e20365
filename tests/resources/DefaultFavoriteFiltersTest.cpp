// The built-in presets archive: its layout record by record, every preset reading cleanly
// against the registry, and every look rendering as its section promises on two small
// generated photos (a mid-key scene with skin, sky and foliage, and a low-key one).
//
// With LUMIYO_PRESET_SHEET_DIR set, the render test also writes each preset's render of the
// mid-key photo there (section/name.ppm) for scripts/preset_contact_sheet.sh.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "dunmarrow_std_core/data/XmlElement.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/graphics/OutputRender.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"
#include "mods/FilterFile.h"
#include "mods/ImageMod.h"
#include "mods/ImageModCompound.h"
#include "mods/ModRegistry.h"
#include "tests/resources/PresetRegistry.h"

namespace {

namespace fs = std::filesystem;

// Unpacks the preset archive from the Qt resources and tests it as bytes, as extracted files and
// as rendered pictures. A section is a record whose data is again an archive, so walkRecords
// serves both levels. allPresets flattens them once into a shared list, readPreset turns one entry
// into mods that a Mods object owns, and renderPreset runs those mods over a generated photo. The
// parameterised test then judges the result through statsOf, sameAsPhoto and sameRender. kLayout
// supplies the expected names and counts, so a preset added to the archive needs its count raised
// there too.
struct Record {
    std::string name;
    std::string data;
};

// Walks the records of an archive; false when a record is cut short or its tag unknown.
bool walkRecords(const std::string& bytes, std::vector<Record>& out)
{
    // The position stays at or below bytes.size() throughout, because it moves forward only after
    // a length check. That keeps the unsigned subtraction bytes.size() - at from wrapping round.
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        if (bytes.size() - at < 4)
            return false;
        v = 0;
        // Lengths are little-endian, so the loop starts at the last byte and shifts towards the
        // first. The bytes 0C 01 00 00 give 0x010C, which is 268.
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | uint8_t(bytes[at + size_t(k)]);
        at += 4;
        return true;
    };
    // Empty input skips the loop and counts as a well-formed archive with no records, so callers
    // that need content check for it themselves. After a failure, out still holds the records read
    // before the fault.
    while (at < bytes.size()) {
        if (bytes.size() - at < 4 || bytes.compare(at, 4, "FILE") != 0)
            return false;
        at += 4;
        uint32_t n = 0;
        // The length is compared with what is left rather than added to the position, so a huge
        // length in a damaged record cannot overflow the sum. A length of zero passes and gives an
        // empty name.
        if (!u32(n) || bytes.size() - at < n)
            return false;
        Record r;
        r.name = bytes.substr(at, n);
        at += n;
        if (!u32(n) || bytes.size() - at < n)
            return false;
        r.data = bytes.substr(at, n);
        at += n;
        out.push_back(r);
    }
    return true;
}

std::string builtInArchive()
{
    // The leading ":" makes Qt look in the resources compiled into the program, not on disk. A
    // resource that does not open comes back as an empty string, which the tests report as a
    // failure.
    QFile file(":/prefs/default_favorite_filters.dux");
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray bytes = file.readAll();
    // The size is passed along because the archive is binary: its length fields contain zero
    // bytes, and a plain C string would end at the first of them.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// One expected top-level record: its full name with the extension, and how many ".lyf" files it
// holds. The single ".lyf" entry has 0 because it is a filter itself and not a container.
struct SectionCount {
    const char* archive;
    int filters;
};

// The layout the installation and the library rely on, in record order.
const SectionCount kLayout[] = {
    {"Color Essentials.dux", 12}, {"Portrait.dux", 23},        {"Film Tone.dux", 10},
    {"Landscape.dux", 36},        {"Color Correction.dux", 35}, {"Classic Photography.dux", 20},
    {"Filtered B+W.dux", 7},      {"Film Stock.dux", 11},      {"Toolkits.dux", 13},
    {"Monocolor.dux", 5},         {"B+W Essentials.dux", 9},   {"Film Techniques.dux", 9},
    {"B+W Films.dux", 14},        {"Social Media Sizing.dux", 22}, {"Vintage.dux", 10},
    {"Mattes.dux", 11},           {"Summer Flares.dux", 14},   {"Pop Art.dux", 8},
    {"Architecture.dux", 11},     {"Custom Example.lyf", 0},   {"Film Grain.dux", 33},
};

bool endsWith(const std::string& s, const std::string& tail)
{
    // The length test comes first, since s.size() - tail.size() would wrap round for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}


// One filter file with both extensions removed: the record "Portrait.dux" gives the section
// "Portrait". The bytes are the unparsed XML text that readPreset loads.
struct Preset {
    std::string section;
    std::string name;
    std::string bytes;
};

// Every filter file of the archive, section by section, top-level files under "".
const std::vector<Preset>& allPresets()
{
    // Built on the first call and kept for the rest of the run, so the archive is unpacked once
    // however many section tests ask for it. The reference returned stays valid, and callers may
    // keep iterators into it.
    static const std::vector<Preset> presets = [] {
        std::vector<Preset> out;
        std::vector<Record> top;
        // An archive that cannot be walked gives an empty list, which the registry test refuses
        // outright before it loops.
        if (!walkRecords(builtInArchive(), top))
            return out;
        for (const Record& r : top) {
            if (endsWith(r.name, ".lyf")) {
                out.push_back({"", r.name.substr(0, r.name.size() - 4), r.data});
                continue;
            }
            std::vector<Record> inner;
            // The result is not looked at here; the layout test asserts that each nested archive
            // walks to its end. Records that are not ".lyf", such as Portrait's text note, are
            // passed over below.
            walkRecords(r.data, inner);
            const std::string section = r.name.substr(0, r.name.size() - 4);
            for (const Record& f : inner)
                if (endsWith(f.name, ".lyf"))
                    out.push_back({section, f.name.substr(0, f.name.size() - 4), f.data});
        }
        return out;
    }();
    return presets;
}

// Owns the mods of one preset and deletes them when it goes out of scope. Other lists that hold
// the same pointers, such as the copy in renderPreset, must not delete them or outlive this
// object.
struct Mods {
    GrowArray<ImageMod*> list;
    // Stays at -1 until readPreset stores the outcome of a read.
    int32_t status = -1;
    ~Mods()
    {
        for (int32_t i = 0; i < list.count; ++i)
            delete list.items[i];
    }
};

void readPreset(const Preset& p, Mods& mods)
{
    XmlElement document;
    // Text that is not XML stops here with an empty list, so the tests need to look at status as
    // well as at the mods.
    if (!loadXmlText(document, p.bytes.data(), p.bytes.size())) {
        mods.status = FilterFileInvalid;
        return;
    }
    // The registry's prototypes are what the document's entries are read against, and the status
    // reports how that went. The mods returned pass into the ownership of the Mods object.
    mods.list = readFilterDocument(document, presetRegistry().prototypes(), &mods.status);
}

// ---- the two photos ----

float clamp255(float v) { return v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v); }

uint32_t hashed(int x, int y)
{
    // Unsigned arithmetic wraps in a defined way, so the same position gives the same value on
    // every run and the photos are repeatable. A lattice hash is used instead of a random
    // generator because neighbouring pixels must be able to ask for the same corner again.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A fixed texture in -0.5..0.5, smooth over cells of eight pixels with a little fine
// detail, so sharpening, grain and blurs have something to act on. Positions are in
// 96 x 64 photo units, so a larger photo shows the same scene.
float texture(float x, float y)
{
    const float cx = x / 8.0f, cy = y / 8.0f;
    const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
    // The position inside the cell, from 0 up to 1, weights the four corner values. At x = 12 the
    // cell is 1 and tx is 0.5, so the two columns count equally.
    const float tx = cx - float(ix), ty = cy - float(iy);
    auto at = [](int i, int j) { return float(hashed(i, j) & 0xFFu) / 255.0f - 0.5f; };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    // Fine detail changes every quarter of a photo unit and is not smoothed. The weights 0.8 and
    // 0.2 add up to 1, so the sum keeps the range of its two parts.
    const float fine = float(hashed(int(x * 4.0f), int(y * 4.0f)) & 0xFFu) / 255.0f - 0.5f;
    return 0.8f * (top + (bottom - top) * ty) + 0.2f * fine;
}

// Sky at the top, foliage below the horizon, a warm face on the left, grey stone on the
// right: the tones a look is judged on, at a mid key.
FloatImage midKeyPhoto(int w, int h)
{
    FloatImage image(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Positions run from 0 to 1 with both edges included, so width and height must be at
            // least 2 or the division is by zero.
            const float fy = float(y) / float(h - 1);
            const float fx = float(x) / float(w - 1);
            // Scaled back to the 96 x 64 grid for the texture alone. At 240 x 160 the last column
            // still gives 95, so the sheet photo shows the same pattern at a finer sampling.
            const float ux = fx * 95.0f, uy = fy * 63.0f;
            float r, g, b;
            if (fy < 0.45f) { // sky, deeper at the top
                // t runs from 0 at the top edge to 1 at the horizon, taking the sky from 90, 140,
                // 215 to 180, 210, 240.
                const float t = fy / 0.45f;
                r = 90 + 90 * t, g = 140 + 70 * t, b = 215 + 25 * t;
            } else { // foliage with some texture
                const float t = (fy - 0.45f) / 0.55f;
                // The channels sample the texture at shifted positions, so the foliage varies in
                // hue as well as in brightness.
                r = 70 - 30 * t + 30 * texture(ux, uy), g = 120 - 40 * t + 40 * texture(ux + 7, uy),
                b = 50 - 20 * t + 20 * texture(ux, uy + 3);
            }
            const float dx = (fx - 0.28f) / 0.16f, dy = (fy - 0.52f) / 0.3f;
            // An ellipse centred at 0.28, 0.52: the value is 0 at the centre and 1 on the rim. It
            // is painted over sky and foliage alike, because it spans the horizon at 0.45.
            const float face = dx * dx + dy * dy;
            if (face < 1.0f) { // skin, lit from the left
                // At the centre of the face the shade is 1 - 0.35 * 0.28 = 0.902, which makes the
                // skin about 209, 161, 133.
                const float shade = 1.0f - 0.35f * fx - 0.2f * face;
                r = 232 * shade, g = 178 * shade, b = 148 * shade;
            }
            // Drawn last, so it replaces sky between 0.35 and 0.45 as well as foliage. The face
            // ends at 0.28 + 0.16 = 0.44 across, well short of the stone at 0.7.
            if (fx > 0.7f && fy > 0.35f) { // stone
                const float v = 150 - 60 * (fy - 0.35f) + 25 * texture(ux + 40, uy);
                r = v, g = v - 2, b = v - 6;
            }
            float* p = image.pixelAt(x, y);
            p[0] = clamp255(r), p[1] = clamp255(g), p[2] = clamp255(b);
        }
    return image;
}

// An evening room: dark blue walls, a face lit by a lamp, one small bright window.
FloatImage lowKeyPhoto(int w, int h)
{
    FloatImage image(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fy = float(y) / float(h - 1);
            const float fx = float(x) / float(w - 1);
            const float ux = fx * 95.0f, uy = fy * 63.0f;
            // The walls stay between about 30 and 70 in all channels, with blue highest. They are
            // dark but not black, so blacks in a render come from the look and not from the photo.
            float r = 34 + 14 * fy + 8 * texture(ux, uy), g = 38 + 12 * fy + 8 * texture(ux + 3, uy),
                  b = 58 + 8 * fy + 8 * texture(ux, uy + 5);
            const float dx = (fx - 0.5f) / 0.18f, dy = (fy - 0.55f) / 0.32f;
            const float face = dx * dx + dy * dy;
            if (face < 1.0f) {
                // The lamp is on the left: the shade is 0.75 at the middle of the face, giving
                // about 131, 90, 68, and falls towards the right.
                const float shade = 1.0f - 0.5f * fx;
                r = 175 * shade, g = 120 * shade, b = 90 * shade;
            }
            // The window covers 0.12 by 0.2 of the frame, a little over 2 percent of the pixels,
            // so blown highlights there alone stay far below the clipping limit of the section
            // test.
            if (fx > 0.82f && fx < 0.94f && fy > 0.12f && fy < 0.32f)
                r = 235, g = 225, b = 200;
            float* p = image.pixelAt(x, y);
            p[0] = clamp255(r), p[1] = clamp255(g), p[2] = clamp255(b);
        }
    return image;
}

// A finished render with 8-bit access to its pixels. The row offset is taken as width times
// componentCount, so rows are read as lying directly after one another.
struct Render {
    IntImage image;
    int width() const { return image.width; }
    int height() const { return image.height; }
    const uint8_t* pixel(int x, int y) const
    {
        return image.data8() + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.componentCount);
    }
};

void renderPreset(const FloatImage& photo, const GrowArray<ImageMod*>& mods, Render& out)
{
    // The starting image sets the format, three 8-bit channels, that statsOf, sameRender and
    // writePpm read. The final size is taken from the image after the render, as a look may change
    // it.
    out.image = IntImage(1, 1, IntImage::RGB, IntImage::Depth8);
    // The list is copied because the parameter is const; the copy holds the same mod pointers, and
    // the caller's Mods still deletes them.
    GrowArray<ImageMod*> list(mods);
    renderForOutput(photo, out.image, 0, 0, list, false, nullptr);
}

struct Stats {
    double meanLuminance = 0.0;
    double clippedShare = 0.0;
    int maxChannelSpread = 0;
};

Stats statsOf(const Render& r)
{
    Stats s;
    const int n = r.width() * r.height();
    int clipped = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const uint8_t* p = r.pixel(x, y);
            // The usual luma weights add up to 1, so the mean stays on the 0..255 scale. A pixel
            // of 200, 120, 40 adds 134.8 here and has a channel spread of 160.
            s.meanLuminance += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            // Blown: every channel at the top; crushed: every channel at the bottom.
            if (lo >= 255 || hi <= 0)
                ++clipped;
            s.maxChannelSpread = std::max(s.maxChannelSpread, hi - lo);
        }
    // The render must have at least one pixel, or both divisions are by zero.
    s.meanLuminance /= n;
    s.clippedShare = double(clipped) / n;
    return s;
}

bool sameRender(const Render& a, const Render& b)
{
    // The sizes must agree before the bytes are compared, since std::equal reads as many bytes
    // from b as a has.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    return std::equal(a.image.data8(), a.image.data8() + size_t(a.width()) * a.height() * a.image.componentCount,
                      b.image.data8());
}

bool sameAsPhoto(const Render& r, const FloatImage& photo)
{
    // A crop, border or resize that changes the size already counts as a visible change.
    if (r.width() != photo.width || r.height() != photo.height)
        return false;
    // One level of difference is allowed because the photo's floats are cut to whole numbers here.
    // A value of 133.6 becomes 133, while a render that rounds it holds 134.
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(r.pixel(x, y)[k]) - int(photo.pixelAt(x, y)[k])) > 1)
                    return false;
    return true;
}

bool isMonochromeSection(const std::string& section)
{
    // Exact section names, the ones held to neutral grey. "Monocolor" is not among them, so its
    // looks may carry a tint.
    return section == "Filtered B+W" || section == "B+W Essentials" || section == "B+W Films";
}

// Looks whose name asks for a key outside the ordinary range.
bool asksForExtremeKey(const std::string& name)
{
    // The match is case-sensitive and works anywhere in the name. A match lifts the brightness and
    // clipping limits, while the look must still change the photo and differ from its neighbours.
    return name.find("High Key") != std::string::npos || name.find("Crushed") != std::string::npos
        || name.find("Low Key") != std::string::npos;
}

void writePpm(const Render& r, const std::string& path)
{
    // Binary mode keeps newline translation out of the pixel data. The P6 header gives width,
    // height and the top value 255, and three bytes per pixel follow.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << r.width() << " " << r.height() << "\n255\n";
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            out.write(reinterpret_cast<const char*>(r.pixel(x, y)), 3);
}

// The preset's render of the sheet photo, beside the photo itself, for the contact sheets.
void writeSheetRender(const char* sheet, const Preset& p, const GrowArray<ImageMod*>& mods, const FloatImage& photo)
{
    const fs::path dir = fs::path(sheet) / (p.section.empty() ? std::string("Top Level") : p.section);
    fs::create_directories(dir);
    Render render;
    renderPreset(photo, mods, render);
    writePpm(render, (dir / (p.name + ".ppm")).string());
    // The untouched photo is written once per section folder, by the first preset that finds it
    // absent. An empty mod list gives it the same path through the renderer as the looks.
    if (!fs::exists(dir / "(Original).ppm")) {
        GrowArray<ImageMod*> none;
        renderPreset(photo, none, render);
        writePpm(render, (dir / "(Original).ppm").string());
    }
}

} // namespace

TEST(DefaultFavoriteFilters, RecordsFollowTheLayoutAndNestedArchivesHoldOnlyFilters)
{
    const std::string archive = builtInArchive();
    ASSERT_FALSE(archive.empty()) << "the resource is missing";
    std::vector<Record> top;
    ASSERT_TRUE(walkRecords(archive, top)) << "a record is malformed";
    // An assertion and not an expectation, because the loop below uses one index for both lists
    // and would run past the end of the shorter one.
    ASSERT_EQ(top.size(), std::size(kLayout));
    for (size_t i = 0; i < top.size(); ++i) {
        SCOPED_TRACE(kLayout[i].archive);
        EXPECT_EQ(top[i].name, kLayout[i].archive);
        if (!endsWith(top[i].name, ".dux"))
            continue;
        std::vector<Record> inner;
        ASSERT_TRUE(walkRecords(top[i].data, inner));
        int filters = 0, others = 0;
        std::set<std::string> names;
        for (const Record& r : inner) {
            EXPECT_EQ(r.name.find('/'), std::string::npos) << r.name << " lies in a sub-folder";
            // insert reports false for a name already in the set. Two records with one name could
            // not both exist as files in the section's folder.
            EXPECT_TRUE(names.insert(r.name).second) << r.name << " appears twice";
            if (endsWith(r.name, ".lyf"))
                ++filters;
            else
                ++others;
        }
        EXPECT_EQ(filters, kLayout[i].filters);
        // Only Portrait carries its plain-text note beside the filters.
        EXPECT_EQ(others, std::string(kLayout[i].archive) == "Portrait.dux" ? 1 : 0);
    }
}

// What the installation gets: the archive extracted into an empty Presets folder.
TEST(DefaultFavoriteFilters, ExtractsIntoTheExampleAndTwentySectionFolders)
{
    const std::string archive = builtInArchive();
    ASSERT_FALSE(archive.empty());
    std::string pattern = (fs::temp_directory_path() / "lumiyo-presets-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and end with
    // them. The name is unique, which keeps parallel test runs apart.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root(pattern);
    const fs::path archivePath = root / "bundle.dux";
    // The temporary stream closes at the end of this statement, so the whole archive is on disk
    // before the extraction reads it.
    std::ofstream(archivePath, std::ios::binary).write(archive.data(), std::streamsize(archive.size()));
    const fs::path presets = root / "Presets";
    extractFilterArchiveInto(GrowString((presets.string() + "/").c_str()), GrowString(archivePath.string().c_str()), true);

    std::map<std::string, int> filtersByFolder;
    std::set<std::string> topFiles;
    for (const auto& entry : fs::directory_iterator(presets)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory()) {
            topFiles.insert(name);
            continue;
        }
        int filters = 0;
        for (const auto& inner : fs::directory_iterator(entry.path())) {
            EXPECT_FALSE(inner.is_directory()) << name << " holds a sub-folder";
            filters += inner.path().extension() == ".lyf" ? 1 : 0;
        }
        filtersByFolder[name] = filters;
    }
    EXPECT_EQ(topFiles, std::set<std::string>{"Custom Example.lyf"});
    std::map<std::string, int> expected;
    // The expected folders come from the same table as the layout test: "Portrait.dux" with 23
    // becomes the folder "Portrait" with 23 filters.
    for (const SectionCount& c : kLayout)
        if (endsWith(c.archive, ".dux"))
            expected[std::string(c.archive).substr(0, std::strlen(c.archive) - 4)] = c.filters;
    // Comparing whole maps catches a missing folder, an extra one and a wrong count together.
    EXPECT_EQ(filtersByFolder, expected);
    EXPECT_TRUE(fs::exists(presets / "Portrait" / "About Portrait.txt"));
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(root, ec);
}

TEST(DefaultFavoriteFilters, EveryPresetReadsCleanlyAgainstTheRegistry)
{
    // Pins the number of registered mods. Registering or removing one means changing this figure.
    ASSERT_EQ(presetRegistry().count(), 95);
    // Without this check an empty list would let the loop pass without reading anything.
    ASSERT_FALSE(allPresets().empty());
    for (const Preset& p : allPresets()) {
        Mods mods;
        readPreset(p, mods);
        EXPECT_EQ(mods.status, FilterFileRead) << p.section << "/" << p.name;
        EXPECT_GT(mods.list.count, 0) << p.section << "/" << p.name;
    }
}

// The example filter shows what a filter can hold: a nested tile, a mask and a border.
TEST(DefaultFavoriteFilters, CustomExampleHoldsANestedTileAMaskAndABorder)
{
    const auto& presets = allPresets();
    const auto it = std::find_if(presets.begin(), presets.end(),
                                 [](const Preset& p) { return p.section.empty() && p.name == "Custom Example"; });
    ASSERT_NE(it, presets.end());
    Mods mods;
    readPreset(*it, mods);
    ASSERT_EQ(mods.status, FilterFileRead);
    bool nested = false, mask = false, border = false;
    GrowArray<ImageMod*> flat;
    flattenModList(mods.list, flat);
    // The nested tile is looked for in the top-level list, the mask and border in the flattened
    // one, so those two may sit inside a tile. The flat list borrows its pointers, and mods
    // deletes them.
    for (int32_t i = 0; i < mods.list.count; ++i)
        nested = nested || mods.list.items[i]->kind() == KindCompound;
    for (int32_t i = 0; i < flat.count; ++i) {
        mask = mask || flat.items[i]->kind() == KindSelector;
        border = border || flat.items[i]->kind() == KindBorder;
    }
    EXPECT_TRUE(nested);
    EXPECT_TRUE(mask);
    EXPECT_TRUE(border);
}

// Every look changes both photos, keeps a usable key, differs from the other looks of
// its section, and the black-and-white sections stay neutral; sizing presets give the size
// they name. One test per section (top-level files under ""), so each stays quick.
class DefaultFavoriteFiltersSection : public ::testing::TestWithParam<const char*> {};

TEST_P(DefaultFavoriteFiltersSection, EveryLookRendersAsItsSectionPromises)
{
    const std::string section = GetParam();
    const char* sheet = std::getenv("LUMIYO_PRESET_SHEET_DIR");
    const FloatImage photos[2] = {midKeyPhoto(96, 64), lowKeyPhoto(96, 64)};
    // The larger photo is built only when sheets are asked for; otherwise an empty image stands in
    // and is not used.
    const FloatImage sheetPhoto = sheet ? midKeyPhoto(240, 160) : FloatImage();
    const std::regex exactSize(R"((\d+) x (\d+))");
    const std::regex fitSize(R"(Fit (\d+))");
    const std::regex ratioName(R"((\d+(?:\.\d+)?):(\d+))");

    std::vector<std::pair<std::string, std::shared_ptr<Render>>> renders;
    int presets = 0;
    for (const Preset& p : allPresets()) {
        if (p.section != section)
            continue;
        ++presets;
        SCOPED_TRACE(p.section + "/" + p.name);
        Mods mods;
        readPreset(p, mods);
        ASSERT_EQ(mods.status, FilterFileRead);
        // Written before the sizing branch below, so sizing presets get a sheet picture as well.
        if (sheet)
            writeSheetRender(sheet, p, mods.list, sheetPhoto);

        if (section == "Social Media Sizing") {
            int w = 0, h = 0;
            // Only the size is computed, from the 96 x 64 photo, without rendering. Names are
            // tried as an exact size first, then as a fit, then as a ratio.
            computeOutputSize(&w, &h, nullptr, nullptr, 96, 64, mods.list, 0, 0);
            std::smatch m;
            if (std::regex_search(p.name, m, exactSize)) {
                EXPECT_EQ(w, std::stoi(m[1]));
                EXPECT_EQ(h, std::stoi(m[2]));
            } else if (std::regex_search(p.name, m, fitSize)) {
                EXPECT_EQ(std::max(w, h), std::stoi(m[1]));
                // 1.5 is 96 / 64. Fitting to 2048 would give a height of 1365 after rounding, a
                // ratio of 1.5004, and the tolerance absorbs that.
                EXPECT_NEAR(double(w) / h, 1.5, 0.02) << "the photo's shape is kept";
            } else if (std::regex_search(p.name, m, ratioName)) {
                const double ratio = std::stod(m[1]) / std::stod(m[2]);
                // The longer side is divided by the shorter, so either orientation passes, and the
                // name must put its larger number first. "16:9" asks for 1.778 within 0.03.
                EXPECT_NEAR(double(std::max(w, h)) / std::min(w, h), ratio, 0.03);
            } else {
                ADD_FAILURE() << "a sizing preset names its size";
            }
            continue;
        }

        for (int k = 0; k < 2; ++k) {
            const std::string where = p.name + (k == 0 ? " on the mid-key photo" : " on the low-key photo");
            auto render = std::make_shared<Render>();
            renderPreset(photos[k], mods.list, *render);
            // Stops before statsOf divides by the pixel count.
            ASSERT_GT(render->width(), 0);
            EXPECT_FALSE(sameAsPhoto(*render, photos[k])) << where << " leaves the photo as it was";
            const Stats s = statsOf(*render);
            if (!asksForExtremeKey(p.name)) {
                EXPECT_GE(s.meanLuminance, 25.0) << where;
                EXPECT_LE(s.meanLuminance, 230.0) << where;
                // On a render of 96 x 64, which has 6144 pixels, up to 921 may be pure white or
                // pure black.
                EXPECT_LT(s.clippedShare, 0.15) << where;
            }
            // Two levels leave room for rounding between channels: 120, 121, 122 passes and 120,
            // 121, 123 does not.
            if (isMonochromeSection(section))
                EXPECT_LE(s.maxChannelSpread, 2) << where << " leaves colour";
            // Looks are compared on the mid-key photo alone. The shared pointer keeps the render
            // alive after the loop without copying its pixels.
            if (k == 0)
                renders.emplace_back(p.name, render);
        }
    }
    const auto layout = std::find_if(std::begin(kLayout), std::end(kLayout), [&](const SectionCount& c) {
        return c.archive == section + ".dux";
    });
    // The section "" has no entry in the table, so the one top-level example filter is expected.
    // The count also exposes a misspelt section name, which would match no presets.
    EXPECT_EQ(presets, layout != std::end(kLayout) ? layout->filters : 1);
    // Each pair is compared once, so 36 looks make 630 comparisons. Sizing presets were never
    // added, and their section skips this.
    for (size_t i = 0; i < renders.size(); ++i)
        for (size_t j = i + 1; j < renders.size(); ++j)
            EXPECT_FALSE(sameRender(*renders[i].second, *renders[j].second))
                << "\"" << renders[i].first << "\" and \"" << renders[j].first << "\" look the same";
}

std::string sectionTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    // GoogleTest accepts no spaces or plus signs in these names: "B+W Films" becomes "BWFilms".
    // The results must stay unique, and the cast is needed because isalnum is undefined for
    // negative values.
    for (const char* c = info.param; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name.empty() ? std::string("TopLevel") : name;
}

// A new section needs an entry here as well as in kLayout, or its looks are not rendered by any
// test.
INSTANTIATE_TEST_SUITE_P(Sections, DefaultFavoriteFiltersSection,
                         ::testing::Values("Color Essentials", "Portrait", "Film Tone", "Landscape",
                                           "Color Correction", "Classic Photography", "Filtered B+W", "Film Stock",
                                           "Toolkits", "Monocolor", "B+W Essentials", "Film Techniques", "B+W Films",
                                           "Social Media Sizing", "Vintage", "Mattes", "Summer Flares", "Pop Art",
                                           "Architecture", "", "Film Grain"),
                         sectionTestName);
