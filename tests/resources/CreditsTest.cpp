// The credits the About box shows: one paragraph per library the program is built on, and
// one for the upscaling model's weights, each naming its licence.

#include <string>
#include <vector>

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
    const char* name;    // how the paragraph starts
    const char* holder;  // a copyright holder it names
    const char* licence; // the licence as the package's copyright file names it
};

const Credit kCredits[] = {
    {"Qt 5", "The Qt Company Ltd.", "GNU Lesser General Public\nLicense version 3 or the GNU General Public License version 2"},
    {"Little CMS 2", "Marti Maria Saguer", "MIT License"},
    {"oneTBB", "Intel Corporation", "Apache License, Version 2.0"},
    {"FFmpeg", "Fabrice Bellard", "GNU General Public License version 2 or later"},
    {"libjpeg-turbo", "Thomas G. Lane", "based in part on the work of the Independent JPEG\nGroup"},
    {"libpng", "Glenn Randers-Pehrson", "PNG Reference Library License version 2"},
    {"libtiff", "Sam Leffler", "libtiff licence"},
    {"libheif", "struktur AG", "GNU Lesser\nGeneral Public License version 3 or later"},
    {"LibRaw", "LibRaw LLC", "Common Development and Distribution License version 1.0"},
    {"Exiv2", "Andreas Huggel", "GNU General\nPublic License version 2 or later"},
    {"ONNX Runtime", "Microsoft Corporation", "MIT License"},
    {"FreeType 2", "Werner Lemberg", "FreeType License"},
    {"Fontconfig", "Keith Packard", "Permission to use, copy, modify, distribute, and sell"},
    {"Bitstream Vera fonts", "Bitstream, Inc.", "Bitstream Vera is a trademark"},
    {"The AI upscaler", "Moebytes", "MIT License"},
};

} // namespace

TEST(Credits, EveryLibraryAndTheModelHaveAParagraphWithTheirLicence)
{
    const std::string text = credits();
    ASSERT_FALSE(text.empty()) << "the credits resource is missing";
    for (const Credit& c : kCredits) {
        SCOPED_TRACE(c.name);
        const std::string paragraph = paragraphOf(text, c.name);
        ASSERT_FALSE(paragraph.empty());
        // Licence texts run over several paragraphs; the holder and licence lie in the first
        // lines of the entry.
        const std::string entry = text.substr(text.find("\n\n" + std::string(c.name)), 1200);
        EXPECT_NE(entry.find(c.holder), std::string::npos);
        EXPECT_NE(entry.find(c.licence), std::string::npos);
    }
    // The FFmpeg paragraph names the encoders the video writer uses.
    const std::string ffmpeg = paragraphOf(text, "FFmpeg");
    EXPECT_NE(ffmpeg.find("x264"), std::string::npos);
    EXPECT_NE(ffmpeg.find("AAC"), std::string::npos);
}
