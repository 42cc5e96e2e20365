/*
 * Checks the MediaInfo record and the small text helpers beside it. The record holds its property
 * list through a shared pointer, so copies point at the same list, and freeMetadataList gives up
 * one record's hold without disturbing the others. Several tests build such a list with
 * listWithModel and follow it through copying, freeing, replacing and use from two threads. The
 * remaining ones pin default values, the order of the property names, and the padding and text
 * conversion rules.
 */
#include "media/MediaInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using platform::PropertyValue;

namespace {

// The second entry has an empty value, so the list also contains a property without content. The
// list is filled while still mutable and becomes read-only for its holders through the returned
// pointer type.
std::shared_ptr<const MetadataList> listWithModel(const char* model)
{
    auto list = std::make_shared<MetadataList>();
    list->push_back({PropertyValue::fromText(model), "System.Photo.CameraModel"});
    list->push_back({PropertyValue(), "System.Photo.Event"});
    return list;
}

} // namespace

TEST(MediaInfo, DefaultRecord)
{
    MediaInfo info;
    EXPECT_EQ(info.propertyList, nullptr);
    EXPECT_TRUE(info.iccProfile.empty());
    EXPECT_EQ(info.profileKind, 0);
    EXPECT_EQ(info.bitsPerSample, 8);
    EXPECT_EQ(info.exposureNumerator, 0u);
    // The denominator starts at 1 and not 0, so the unset exposure reads as 0/1 and can be
    // divided.
    EXPECT_EQ(info.exposureDenominator, 1u);
    EXPECT_EQ(info.fNumber, 0.0f);
    EXPECT_TRUE(info.dateTaken.empty() && info.camera.empty() && info.location.empty());
}

TEST(MediaInfo, ADestroyedCopyLeavesTheFirstRecordsListReadable)
{
    MediaInfo first;
    first.propertyList = listWithModel("Cam 1");
    {
        MediaInfo copy = first;
        // Comparing the pointers shows that copying and assigning share one list and do not
        // duplicate it. All the extra holders end with this block, leaving the first record as the
        // sole owner.
        EXPECT_EQ(copy.propertyList, first.propertyList);
        MediaInfo assigned;
        assigned = copy;
        EXPECT_EQ(assigned.propertyList, first.propertyList);
    }
    ASSERT_NE(first.propertyList, nullptr);
    EXPECT_EQ((*first.propertyList)[0].value.text(), "Cam 1");
}

TEST(MediaInfo, FreeingDropsOnlyThisRecordsHold)
{
    MediaInfo first;
    first.propertyList = listWithModel("Cam 1");
    MediaInfo second = first;
    freeMetadataList(second);
    EXPECT_EQ(second.propertyList, nullptr);
    ASSERT_NE(first.propertyList, nullptr);
    EXPECT_EQ((*first.propertyList)[0].name, "System.Photo.CameraModel");
    // Freeing twice, or a default record, does nothing.
    freeMetadataList(second);
    MediaInfo none;
    freeMetadataList(none);
    EXPECT_EQ(none.propertyList, nullptr);
}

TEST(MediaInfo, ReplacingAListReleasesTheOldOne)
{
    MediaInfo info;
    info.propertyList = listWithModel("old");
    // A weak pointer watches the list without keeping it alive, so it expires exactly when the
    // record lets go of its last hold.
    std::weak_ptr<const MetadataList> old = info.propertyList;
    info.propertyList = listWithModel("new");
    EXPECT_TRUE(old.expired());
}

TEST(MediaInfo, ACopyFreedOnOneThreadWhileAnotherReads)
{
    MediaInfo shared;
    shared.propertyList = listWithModel("Cam 1");
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        // Both threads only copy from the shared record and change nothing but their own copies.
        // The reader's copy keeps the list alive while the other thread takes and drops 20000
        // holds on it.
        const MediaInfo mine = shared;
        while (!stop.load()) {
            if ((*mine.propertyList)[0].value.text() == "Cam 1")
                reads.fetch_add(1);
        }
    });
    std::thread freer([&] {
        for (int i = 0; i < 20000; ++i) {
            MediaInfo copy = shared;
            freeMetadataList(copy);
        }
    });
    freer.join();
    // On a busy machine the reader may not have run yet: let it read before it stops.
    while (reads.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    reader.join();
    EXPECT_EQ((*shared.propertyList)[0].value.text(), "Cam 1");
}

TEST(MediaInfo, FullPropertyNameListHasTheNamesInOrder)
{
    const std::vector<const char*> names = fullPropertyNameList();
    // Asserted before the table is used, because its rows index up to 136.
    ASSERT_EQ(names.size(), 137u);
    const struct {
        size_t index;
        const char* name;
    } rows[] = {
        {0, "System.Photo.Aperture"},
        {6, "System.Photo.CameraManufacturer"},
        {7, "System.Photo.CameraModel"},
        {11, "System.Photo.DateTaken"},
        {27, "System.Photo.ExposureTimeNumerator"},
        {35, "System.Photo.FNumber"},
        {62, "System.Photo.MeteringModeText"},
        {82, "System.Photo.WhiteBalanceText"},
        {83, "System.GPS.Altitude"},
        {115, "System.GPS.LatitudeNumerator"},
        {116, "System.GPS.LatitudeDenominator"},
        {117, "System.GPS.LatitudeRef"},
        {120, "System.GPS.LongitudeNumerator"},
        {121, "System.GPS.LongitudeDenominator"},
        {122, "System.GPS.LongitudeRef"},
        {136, "System.GPS.VersionID"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(names[row.index], row.name) << row.index;
    // The names fall into 83 photo entries at 0 to 82 and 54 GPS entries from 83 on, 137 together.
    // The lengths 13 and 11 include the trailing dot of each prefix.
    size_t photo = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool isPhoto = std::strncmp(names[i], "System.Photo.", 13) == 0;
        EXPECT_TRUE(isPhoto || std::strncmp(names[i], "System.GPS.", 11) == 0) << names[i];
        EXPECT_EQ(std::strstr(names[i], "Orientation"), nullptr) << names[i];
        photo += isPhoto ? 1 : 0;
        for (size_t j = 0; j < i; ++j)
            EXPECT_STRNE(names[i], names[j]);
    }
    EXPECT_EQ(photo, 83u);
}

TEST(MediaInfo, PadWithZeros)
{
    const struct {
        const char* text;
        int width;
        const char* padded;
    } rows[] = {
        {"7", 2, "07"}, {"12", 2, "12"}, {"2021", 2, "2021"}, {"", 2, "00"}, {"5", 0, "5"}, {"5", -3, "5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(padWithZeros(row.text, row.width), row.padded) << row.text << " " << row.width;
}

TEST(MediaInfo, ToUtf8CopiesTheText)
{
    EXPECT_EQ(toUtf8("Canon \xC3\xA9"), "Canon \xC3\xA9");
    // A length argument limits the copy, and a null pointer gives an empty string.
    EXPECT_EQ(toUtf8("abcdef", 3), "abc");
    EXPECT_EQ(toUtf8(nullptr), "");
}
