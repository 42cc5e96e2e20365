/*
 * Checks the list of photo property names and the metadata object that holds one value for each
 * name at the same index. The first tests pin the list's order and show that threads share one
 * list. The later ones clone the metadata, fill it from a fixture photo and write it into another
 * picture. Index 63 stands for the orientation throughout, so a change in the list's order shows
 * up in several tests.
 */
#include "media/MultiImageLoaderSaverMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "media/MediaInfo.h"
#include "platform/PhotoProperties.h"
#include "tests/support/PhotoFixtures.h"

using platform::PhotoPropertyReader;
using platform::PhotoPropertyWriter;
using platform::PropertyValue;

TEST(PhotoPropertyNames, ThePhotoNamesWithTheOrientationPairAndNoGps)
{
    const GrowArray<const char*>& names = photoPropertyNames();
    // The 83 photo names of the full list plus the orientation pair make 85.
    ASSERT_EQ(names.count, 85);
    EXPECT_STREQ(names[62], "System.Photo.MeteringModeText");
    EXPECT_STREQ(names[63], "System.Photo.Orientation");
    EXPECT_STREQ(names[64], "System.Photo.OrientationText");
    EXPECT_STREQ(names[65], "System.Photo.PeopleNames");
    // Without the pair: the first 83 names of the full list, which are its photo names.
    const std::vector<const char*> full = fullPropertyNameList();
    // i walks the 85 names and j the full list. Skipping 63 and 64 holds j back by two, so
    // names[65] is compared with full[63] and names[84] with full[82].
    for (int i = 0, j = 0; i < names.count; ++i) {
        if (i == 63 || i == 64)
            continue;
        EXPECT_STREQ(names[i], full[size_t(j)]) << i;
        ++j;
    }
    EXPECT_STREQ(full[83], "System.GPS.Altitude");
}

TEST(PhotoPropertyNames, FirstUsesOnSeveralThreadsSeeOneList)
{
    // Sized before the threads start, so each thread writes its own slot and no lock is needed.
    // The slots are read only after the joins.
    std::vector<const GrowArray<const char*>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &photoPropertyNames(); });
    for (std::thread& t : threads)
        t.join();
    for (const auto* list : seen) {
        EXPECT_EQ(list, seen[0]);
        EXPECT_EQ(list->count, 85);
    }
}

TEST(MultiImageLoaderSaverMetadata, ACloneKeepsItsTextAfterTheSourceIsCleared)
{
    MultiImageLoaderSaverMetadata source;
    source.bitsPerSample = 16;
    source.values.push(PropertyValue::fromText("Cam 1"));
    source.values.push(PropertyValue::fromUInt16(6));
    std::unique_ptr<FlexImageMetadata> clone(source.clone());
    // clear() also gives the storage back, as the zero capacity shows, so a clone that shared its
    // text with the source would fail below.
    source.clear();
    EXPECT_EQ(source.values.count, 0);
    EXPECT_EQ(source.values.capacity, 0);
    auto* copy = dynamic_cast<MultiImageLoaderSaverMetadata*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bitsPerSample, 16);
    ASSERT_EQ(copy->values.count, 2);
    EXPECT_EQ(copy->values[0].text(), "Cam 1");
    EXPECT_EQ(copy->values[1].uint16Value(), 6);
}

TEST(MultiImageLoaderSaverMetadata, ReadsOneValuePerNameKeepingTheOrientation)
{
    auto reader = PhotoPropertyReader::fromFile(testsupport::photoFixture("tagged.jpg"));
    ASSERT_NE(reader, nullptr);
    MultiImageLoaderSaverMetadata metadata;
    // A reading has to replace what was there. If it appended, the count would be 86 and each
    // value would sit one place off its name.
    metadata.values.push(PropertyValue::fromText("stale"));
    readPhotoMetadata(metadata, *reader);
    const GrowArray<const char*>& names = photoPropertyNames();
    ASSERT_EQ(metadata.values.count, names.count);
    EXPECT_EQ(metadata.values[63], PropertyValue::fromUInt16(6));
    for (int i = 0; i < names.count; ++i) {
        // The answer of get() is not looked at, so names the photo has no value for are compared
        // too.
        PropertyValue direct;
        reader->get(names[i], direct);
        EXPECT_EQ(metadata.values[i], direct) << names[i];
    }
}

TEST(MultiImageLoaderSaverMetadata, WritesEveryValueOnlyWhenItHoldsOnePerName)
{
    auto reader = PhotoPropertyReader::fromFile(testsupport::photoFixture("tagged.jpg"));
    ASSERT_NE(reader, nullptr);
    MultiImageLoaderSaverMetadata metadata;
    readPhotoMetadata(metadata, *reader);

    // One value short, 84 for 85 names. Values are matched to names by index alone, so a wrong
    // count must write nothing at all.
    MultiImageLoaderSaverMetadata shorter;
    for (int i = 0; i + 1 < metadata.values.count; ++i)
        shorter.values.push(metadata.values[i]);
    PhotoPropertyWriter none;
    writePhotoMetadata(shorter, none);
    EXPECT_TRUE(none.empty());
    writePhotoMetadata(MultiImageLoaderSaverMetadata(), none);
    EXPECT_TRUE(none.empty());

    PhotoPropertyWriter writer;
    writePhotoMetadata(metadata, writer);
    // The properties go into the bytes of another picture in memory, so the fixture file on disk
    // is not changed.
    std::vector<uint8_t> bytes = testsupport::readBytes(testsupport::photoFixture("plain.jpg"));
    ASSERT_TRUE(writer.writeInto(bytes));
    auto back = PhotoPropertyReader::fromFileBytes(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    MultiImageLoaderSaverMetadata reread;
    readPhotoMetadata(reread, *back);
    for (int i = 0; i < metadata.values.count; ++i)
        EXPECT_EQ(reread.values[i], metadata.values[i]) << photoPropertyNames()[i];
}
