/*
 * Checks the tables that pair a type name with a space-separated list of extensions, and the
 * lookups built on them. The tables come in a std::vector form and a GrowStringArray form, and
 * both are held to the same rows. The save tables also fill an array of SaveTypeOptions that runs
 * parallel to the lists, so one index picks a list, its name and its options, and
 * findFileTypeIndex answers with such an index. Row order is part of what is expected throughout.
 */
#include "media/FileTypes.h"

#include <gtest/gtest.h>

namespace {

// One vector comparison covers length, order and text at once.
std::vector<DMString> strings(const GrowStringArray& array)
{
    return array.toStringVector();
}

} // namespace

TEST(FileTypes, LoadableTableInOrder)
{
    std::vector<DMString> lists, names;
    loadableImageTypes(lists, names);
    EXPECT_EQ(names, std::vector<DMString>({"Jpeg Image", "Portable Network Graphic", "Tiff Image",
                                            "High Efficiency Image", "Raw Photo"}));
    EXPECT_EQ(lists, std::vector<DMString>({"jpg jpeg", "png", "tif tiff", "heic heif",
                                            "crw cr2 cr3 nef nrw dng arw sr2 raf mrw pef rw2 orf rwl"}));
    // The vector form appends; the GrowStringArray form replaces.
    loadableImageTypes(lists, names);
    // Five rows from each of the two calls; a call that cleared the vectors first would leave 5.
    EXPECT_EQ(lists.size(), 10u);
    GrowStringArray glists{GrowString("stale")}, gnames{GrowString("stale")};
    loadableImageTypes(glists, gnames);
    // The vector holds the table twice by now, so its first five entries are one complete copy. A
    // "stale" entry left in place would make the array six long.
    EXPECT_EQ(strings(glists), std::vector<DMString>(lists.begin(), lists.begin() + 5));
    EXPECT_EQ(strings(gnames)[0], "Jpeg Image");
}

TEST(FileTypes, SaveTableWithItsOptions)
{
    std::vector<DMString> lists, names;
    std::vector<SaveTypeOptions> options;
    saveImageTypes(lists, names, &options);
    EXPECT_EQ(names, std::vector<DMString>({"Jpeg Image", "PNG Image", "Tiff Image", "PNG-16 Image", "Tiff-16 Image"}));
    EXPECT_EQ(lists, std::vector<DMString>({"jpg jpeg", "png", "tif tiff", "png", "tif tiff"}));
    ASSERT_EQ(options.size(), 5u);
    // Rows 3 and 4 repeat the extension lists of rows 1 and 2. Only the name and this code, 7
    // instead of 6, tell them apart.
    const int codes[5] = {6, 6, 6, 7, 7};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(options[i].usesQuality, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(options[i].bitsPerSample, 8) << i;
        EXPECT_EQ(options[i].formatCode, codes[i]) << i;
    }

    std::vector<DMString> noJpegLists, noJpegNames;
    // The last argument drops the JPEG row, and a null options pointer is accepted. The other four
    // names keep their order but move up by one index.
    saveImageTypes(noJpegLists, noJpegNames, nullptr, true);
    EXPECT_EQ(noJpegNames, std::vector<DMString>(names.begin() + 1, names.end()));

    GrowStringArray glists, gnames;
    GrowArray<SaveTypeOptions> goptions;
    saveImageTypes(glists, gnames, &goptions);
    EXPECT_EQ(strings(glists), lists);
    EXPECT_EQ(goptions.count, 5);
    EXPECT_EQ(goptions[4].formatCode, 7);
}

TEST(FileTypes, VideoAndAudioTables)
{
    std::vector<DMString> lists, names;
    videoFileTypes(lists, names);
    EXPECT_EQ(names, std::vector<DMString>({"Quicktime Movie", "Redcode"}));
    EXPECT_EQ(lists, std::vector<DMString>({"mov m4v avi mp4 mpeg mpg wmv", "r3d"}));

    std::vector<DMString> audio, audioNames;
    mediaLoaderAudioFileTypes(audio, &audioNames);
    // One entry is one row, not one extension: "aiff aif" counts once, which gives six rows here.
    EXPECT_EQ(audio, std::vector<DMString>({"mp3", "wav", "aiff aif", "aac", "m4a", "mp4"}));
    EXPECT_EQ(audioNames.front(), "MP3 Audio");
    EXPECT_EQ(audioNames.back(), "MP4 Audio");

    std::vector<DMString> readerVideo;
    mediaLoaderVideoFileTypes(readerVideo, nullptr);
    EXPECT_EQ(readerVideo, std::vector<DMString>({"mov", "m4v", "mp4", "mpeg mpg", "avi"}));

    std::vector<DMString> save, saveNames;
    std::vector<SaveTypeOptions> options;
    mediaSaverVideoSaveTypes(save, &saveNames, &options);
    EXPECT_EQ(save, std::vector<DMString>({"mov", "m4v", "mp4"}));
    EXPECT_EQ(saveNames, std::vector<DMString>({"h.264 (mov)", "h.264 (m4v)", "h.264 (mp4)"}));
    ASSERT_EQ(options.size(), 3u);
    for (const SaveTypeOptions& o : options) {
        EXPECT_EQ(o.usesQuality, 1);
        EXPECT_EQ(o.bitsPerSample, 8);
        EXPECT_EQ(o.formatCode, 1);
    }

    // "mp4" is audio to the reader and video to both video tables; "wmv" and "r3d" only video files.
    auto holds = [](const std::vector<DMString>& lists, const char* ext) {
        // takeToken removes the word it returns, so each list is copied first and the table stays
        // whole. An empty token marks the end of a list.
        for (DMString list : lists)
            for (DMString t = list.takeToken(); !t.empty(); t = list.takeToken())
                if (t == ext)
                    return true;
        return false;
    };
    EXPECT_TRUE(holds(audio, "mp4") && holds(readerVideo, "mp4") && holds(lists, "mp4"));
    EXPECT_TRUE(holds(lists, "wmv") && holds(lists, "r3d"));
    EXPECT_FALSE(holds(readerVideo, "wmv") || holds(readerVideo, "r3d"));
}

TEST(FileTypes, ExtensionLists)
{
    // The words of the five loadable rows laid end to end in table order: 2 + 1 + 2 + 2 + 14 = 21.
    const std::vector<DMString> expected = {"jpg", "jpeg", "png", "tif", "tiff", "heic", "heif",
                                            "crw", "cr2",  "cr3", "nef", "nrw",  "dng",  "arw",
                                            "sr2", "raf",  "mrw", "pef", "rw2",  "orf",  "rwl"};
    EXPECT_EQ(imageExtensions(), expected);
    EXPECT_EQ(strings(imageExtensionArray()), expected);
    EXPECT_EQ(imageExtensions(true), std::vector<DMString>({"png", "tif", "tiff"}));
    EXPECT_EQ(strings(imageExtensionArray(true)), std::vector<DMString>({"png", "tif", "tiff"}));
    EXPECT_EQ(strings(videoExtensionArray()),
              std::vector<DMString>({"mov", "m4v", "avi", "mp4", "mpeg", "mpg", "wmv", "r3d"}));
}

TEST(FileTypes, KindsOfFiles)
{
    const struct {
        int kind;
        int count;
    } kinds[] = {{0, 21}, {1, 0}, {2, 8}, {5, 0}, {-1, 0}};
    // Kind 0 gives the 21 image extensions and kind 2 the 8 video ones. The other numbers tried,
    // the negative one included, give an empty array.
    for (const auto& row : kinds)
        EXPECT_EQ(fileExtensionsOfKind(row.kind).count, row.count) << row.kind;
    EXPECT_EQ(strings(fileExtensionsOfKind(0)), imageExtensions());

    const struct {
        const char* path;
        int kind;
        bool has;
    } paths[] = {
        {"a.JPG", 0, true},       {"a.Cr3", 0, true},        {"/x/y/photo.tiff", 0, true},
        {"a.", 0, false},         {"x", 0, false},           {"a.mov", 0, false},
        {"a.MOV", 2, true},       {"clip.r3d", 2, true},     {"a.jpg", 2, false},
        {"a.jpg", 5, false},      {"archive.tar.png", 0, true}, {"a.jpg.bak", 0, false},
    };
    // Case is ignored and only the text after the last dot counts: "archive.tar.png" matches
    // through "png", while "a.jpg.bak" does not. A name with no dot, or with nothing after it, has
    // no kind.
    for (const auto& row : paths)
        EXPECT_EQ(hasExtensionOfKind(row.path, row.kind), row.has) << row.path << " " << row.kind;
}

TEST(FileTypes, FindFileTypeIndex)
{
    GrowStringArray lists, names;
    GrowArray<SaveTypeOptions> options;
    saveImageTypes(lists, names, &options);
    const struct {
        const char* extension;
        int code;
        int index;
    } rows[] = {
        {"TIF", -1, 2}, {"tiff", 7, 4}, {"jpg", 7, -1}, {"jpeg", -1, 0}, {"bmp", -1, -1}, {"bmp", 6, -1},
        {"png", 7, 3},  {"PNG", 6, 1},  {"png", 1, -1}, {"", -1, -1},
    };
    // A code of -1 accepts the first row that lists the extension, so "TIF" stops at row 2. With
    // code 7, "tiff" passes over row 2, whose code is 6, and ends at row 4. "jpg" with 7 finds
    // only row 0, which has code 6, and so gives -1.
    for (const auto& row : rows)
        EXPECT_EQ(findFileTypeIndex(GrowString(row.extension), lists, options, row.code), row.index)
            << row.extension << " " << row.code;
    // Options shorter than the lists: a row without options never meets a required code.
    GrowArray<SaveTypeOptions> few;
    EXPECT_EQ(findFileTypeIndex(GrowString("png"), lists, few, 6), -1);
    // With no code required the options are not needed, so the empty array does not hide row 1.
    EXPECT_EQ(findFileTypeIndex(GrowString("png"), lists, few, -1), 1);
}
