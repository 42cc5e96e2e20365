// Fuzz target: the ".lyi" reader on arbitrary bytes into every image kind; what it
// accepts must match the header and be written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <unistd.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "media/RawImageFile.h"
#include "tests/fuzz/FuzzTempFile.h"

namespace {

// The target keeps one static instance, so each run overwrites the same two files and they are
// unlinked when the process ends.
struct RawTempFiles {
    std::string input = fuzzsupport::makeTempFile(".lyi");
    std::string output = fuzzsupport::makeTempFile(".lyi");
    ~RawTempFiles()
    {
        ::unlink(input.c_str());
        ::unlink(output.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RawTempFiles files;
    fuzzsupport::writeBytes(files.input, data, size);

    IntImage image;
    if (readRawImage(DMString(files.input), image)) {
        const size_t pixels = size_t(image.width) * size_t(image.height);
        // An accepted file has 20 bytes before the samples and four bytes per pixel: a 2 x 2
        // picture needs 36. Longer input passes.
        if (size < 20 || pixels * 4 > size - 20 || image.format != IntImage::RGBA)
            __builtin_trap();
        if (!writeRawImage(DMString(files.output), image))
            __builtin_trap();
        const std::string back = fuzzsupport::readFile(files.output);
        // The input was checked to hold at least this many bytes, so the comparison stays inside
        // data; bytes after the picture are not compared.
        if (back.size() != 20 + pixels * 4 || std::memcmp(back.data(), data, back.size()) != 0)
            __builtin_trap();
    }

    // These two start with a picture of their own, so the reader meets a filled destination.
    // Results are ignored.
    ByteImage bytes(2, 2, 3);
    readRawImage(GrowString(files.input.c_str()), bytes);
    FloatImage floats(2, 2, 4);
    readRawImage(GrowString(files.input.c_str()), floats);
    return 0;
}
