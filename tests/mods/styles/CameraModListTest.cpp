/*
 * Checks the two lists that cameraModList fills: the names, order and versions of their looks,
 * each look's way through a filter file and back, and the class that the name "Matte" leads to.
 * CameraRegistry puts both lists into one registry, the cameras first, and keeps their counts,
 * from which expectList knows where each list begins and ends. The file test changes a clone of a
 * prototype, writes it, and reads it back against the same prototypes.
 */
#include "mods/styles/CameraModList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "mods/FilterFile.h"
#include "mods/ModRegistry.h"
#include "mods/styles/ImageModMatteLegacy.h"
#include "mods/styles/ImageModStyle.h"
#include "mods/tone_color/ImageModMatte.h"
#include "tests/support/TempFolder.h"

namespace {

// The main window's registry as far as the two camera lists fill it.
class CameraRegistry {
public:
    CameraRegistry()
    {
        GrowArray<ImageMod*> cameras, more;
        cameraModList(cameras, more);
        cameraCount = cameras.count;
        moreCount = more.count;
        for (int i = 0; i < cameras.count; ++i)
            registry.addPrototype(cameras.items[i]);
        for (int i = 0; i < more.count; ++i)
            registry.addPrototype(more.items[i]);
    }
    ModRegistry registry;
    int cameraCount = 0;
    int moreCount = 0;
};

struct Row {
    const char* name;
    int version;
};

const Row kCameraList[] = {
    {"1958", 2},     {"1962", 4},   {"1974", 3},     {"1983", 3},     {"Autochrome", 3}, {"Colorcross", 2},
    {"Helga", 2},    {"Instant", 2}, {"Italiano", 2}, {"Lolo", 1},     {"Magazine", 3},   {"Matte", 4},
    {"Mono", 2},     {"Poolside", 2}, {"Silver", 2},  {"Skater", 3},   {"Wedding", 1},
};
const Row kMoreList[] = {{"Hipster", 1}, {"Plastic", 1}, {"Saloon", 1}};

// The rows of a list that are built; a look still missing is skipped, not misplaced.
template <size_t N>
void expectList(const ModRegistry& registry, int first, int count, const Row (&rows)[N])
{
    // The place moves on only when a name matches. Looks 1958, 1974 pass: the row 1962 is skipped
    // and 1974 is then met. Looks 1962, 1958 fail: the row 1958 is skipped, 1962 matches, no later
    // row is 1958, and the walk ends one short of the count.
    int at = first;
    for (const Row& row : rows) {
        // Without this stop the first list's walk would read on into the looks of the second, and
        // the second's past the end of the array.
        if (at >= first + count)
            break;
        const ImageMod& look = *registry.prototypes().items[at];
        if (std::string(look.name.c_str()) != row.name)
            continue;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(look.version, row.version);
        EXPECT_EQ(look.kind(), KindStyle);
        EXPECT_EQ(look.parameterAt(0)->asFloat()->value, 1.0f);
        EXPECT_EQ(look.parameterAt(1)->asFloat()->value, 0.0f);
        EXPECT_NE(dynamic_cast<const ImageModStyle*>(&look), nullptr);
        ++at;
    }
    EXPECT_EQ(at, first + count) << "a look out of order or unknown";
}

TEST(CameraModList, TheLooksInTheirOrderAndVersions)
{
    CameraRegistry r;
    expectList(r.registry, 0, r.cameraCount, kCameraList);
    expectList(r.registry, r.cameraCount, r.moreCount, kMoreList);
    std::set<std::string> names;
    for (int i = 0; i < r.registry.count(); ++i)
        EXPECT_TRUE(names.insert(r.registry.prototypes().items[i]->name.c_str()).second);
}

TEST(CameraModList, EveryLookLoadsByNameFromAFilterFileWithItsVersionAndValues)
{
    testsupport::TempFolder folder;
    CameraRegistry r;
    for (int i = 0; i < r.registry.count(); ++i) {
        const ImageMod& prototype = *r.registry.prototypes().items[i];
        SCOPED_TRACE(prototype.name.c_str());
        // Versions other than the prototype's own show that the version comes from the file:
        // Matte, 4 in the registry, must come back as 1 and as 3.
        for (const int version : {prototype.version, 1, 3}) {
            std::unique_ptr<ImageMod> look(prototype.clone());
            look->setVersion(version);
            // Both values differ from the defaults of 1 and 0, so a look read back with its
            // defaults fails, and both are exact in binary.
            look->parameterAt(0)->asFloat()->value = 0.375f;
            look->parameterAt(1)->asFloat()->value = 4871.25f;
            GrowArray<ImageMod*> list;
            // The list only borrows the clone, which the unique_ptr frees.
            list.push(look.get());
            const std::string path = folder / "look.lyf";
            ASSERT_TRUE(writeFilterFile(list, GrowString(path.c_str())));
            int32_t status = -1;
            GrowArray<ImageMod*> read = readFilterFile(GrowString(path.c_str()), r.registry.prototypes(), &status);
            ASSERT_EQ(status, FilterFileRead);
            ASSERT_EQ(read.count, 1);
            std::unique_ptr<ImageMod> back(read.items[0]);
            EXPECT_EQ(typeid(*back), typeid(*look));
            EXPECT_EQ(back->version, version);
            EXPECT_TRUE(back->equals(*look));
        }
    }
}

// A file's "Matte" is the look; the panel's tone effect shown as "Matte" is stored as
// "Matte Adjustment".
TEST(CameraModList, MatteNamesTheLook)
{
    CameraRegistry r;
    r.registry.addPrototype(new ImageModMatte());
    const ImageMod* matte = r.registry.findPrototype(GrowString("Matte"));
    ASSERT_NE(matte, nullptr);
    EXPECT_EQ(typeid(*matte), typeid(ImageModMatteLegacy));
    std::unique_ptr<ImageMod> made(r.registry.createInstance(GrowString("Matte")));
    EXPECT_EQ(typeid(*made), typeid(ImageModMatteLegacy));
    EXPECT_EQ(made->version, 4);
}

} // namespace
