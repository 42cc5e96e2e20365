// The credits the About box shows: one paragraph per library the program is built on, and
// one for the upscaling model's weights, each naming a holder and the licence as their
// source states them: the Debian package's copyright file, or the licence text the set-up
// keeps with the weights. The holders and quoted licence texts are checked against that
// source, so a credit cannot drift from it.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <QFile>

#include <gtest/gtest.h>

namespace {

std::string credits()
{
    QFile file(":/text/Credits.txt");
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs of white space as one space, and the " ." lines that stand for blank lines in a
// Debian copyright file dropped, so texts wrapped differently compare equal.
std::string flattened(const std::string& text)
{
    const std::string noDots = std::regex_replace(text, std::regex("\n \\.\n"), "\n\n");
    return std::regex_replace(noDots, std::regex("\\s+"), " ");
}

// The paragraph that starts with the name (paragraphs are separated by a blank line).
std::string paragraphOf(const std::string& text, const std::string& name)
{
    size_t at = text.find("\n\n" + name);
    if (at == std::string::npos)
        return std::string();
    at += 2;
    const size_t end = text.find("\n\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct Credit {
    const char* name;            // how the paragraph starts
    const char* source;          // the copyright file or licence the credit follows; null: none on this machine
    const char* holder;          // a copyright holder, named alike in the credit and the source
    const char* licence;         // the licence as the credit names it
    const char* sourceLicence;   // the licence as the source names it
    bool quotesTheLicence;       // the credit quotes the source's licence text
};

const std::string kDoc = "/usr/share/doc/";
const std::string kWeightsLicence = std::string(LUMIYO_WAIFU2X_DIR) + "/license.txt";

const Credit kCredits[] = {
    {"Qt 5", "qtbase5-dev", "The Qt Company Ltd.",
     "GNU Lesser General Public\nLicense version 3 or the GNU General Public License version 2",
     "License: LGPL-3 or GPL-2", false},
    {"Little CMS 2", "liblcms2-dev", "Marti Maria Saguer", "MIT License", "License: MIT", true},
    {"oneTBB", "libtbb-dev", "Intel Corporation", "Apache License, Version 2.0", "License: Apache-2.0", false},
    {"FFmpeg", "libavcodec-dev", "Fabrice Bellard", "GNU General Public License version 2 or later",
     "License: GPL-2+", false},
    {"libjpeg-turbo", "libjpeg62-turbo-dev", "Thomas G. Lane",
     "based in part on the work of the Independent JPEG\nGroup", "License: BSD-BY-LC-NE", false},
    {"libpng", "libpng-dev", "Glenn Randers-Pehrson", "PNG Reference Library License version 2",
     "License: libpng", false},
    {"libtiff", "libtiff-dev", "Sam Leffler", "libtiff licence", "License: Hylafax", false},
    {"libheif", "libheif-dev", "struktur AG", "GNU Lesser\nGeneral Public License version 3 or later",
     "License: LGPL-3+", false},
    {"LibRaw", "libraw-dev", "LibRaw LLC", "Common Development and Distribution License version 1.0",
     "License: LGPL-2.1 or CDDL-1.0", false},
    {"Exiv2", "libexiv2-dev", "Andreas Huggel", "GNU General\nPublic License version 2 or later", "License: GPL-2+",
     false},
    {"ONNX Runtime", nullptr, "Microsoft Corporation", "MIT License", nullptr, false},
    {"FreeType 2", "libfreetype-dev", "Werner Lemberg", "FreeType License", "License: FTL", false},
    {"Fontconfig", "libfontconfig-dev", "Keith Packard", "Permission to use, copy, modify, distribute, and sell",
     "Permission to use, copy, modify, distribute, and sell", true},
    {"Bitstream Vera fonts", "ttf-bitstream-vera", "Bitstream, Inc.", "Bitstream Vera is a trademark",
     "License: Bitstream", true},
    {"The AI upscaler", "weights", "Moebytes", "MIT License", "MIT License", true},
};

} // namespace

TEST(Credits, EveryLibraryAndTheModelHaveAParagraphAsTheirSourceStatesIt)
{
    const std::string text = credits();
    ASSERT_FALSE(text.empty()) << "the credits resource is missing";
    for (const Credit& c : kCredits) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(paragraphOf(text, c.name).empty());
        // Licence texts run over several paragraphs; the holder and licence lie in the first
        // lines of the entry.
        const std::string entry = text.substr(text.find("\n\n" + std::string(c.name)), 1200);
        EXPECT_NE(entry.find(c.holder), std::string::npos);
        EXPECT_NE(entry.find(c.licence), std::string::npos);
        if (!c.source)
            continue;
        const std::string path =
            std::string(c.source) == "weights" ? kWeightsLicence : kDoc + c.source + "/copyright";
        const std::string source = readText(path);
        ASSERT_FALSE(source.empty()) << path;
        const std::string flatSource = flattened(source);
        EXPECT_NE(flatSource.find(c.holder), std::string::npos) << path;
        EXPECT_NE(source.find(c.sourceLicence), std::string::npos) << path;
        if (c.quotesTheLicence) {
            // The quotation, from its first "Permission", is the source's text word for word.
            const std::string wholeEntry = text.substr(text.find("\n\n" + std::string(c.name)), 4000);
            const size_t from = wholeEntry.find("Permission");
            ASSERT_NE(from, std::string::npos);
            const std::string quoted = flattened(wholeEntry.substr(from)).substr(0, 300);
            EXPECT_NE(flatSource.find(quoted), std::string::npos) << quoted;
        }
    }
    // The FFmpeg paragraph names the encoders the video writer uses.
    const std::string ffmpeg = paragraphOf(text, "FFmpeg");
    EXPECT_NE(ffmpeg.find("x264"), std::string::npos);
    EXPECT_NE(ffmpeg.find("AAC"), std::string::npos);
}
