// Fuzz target: the .cube reader on arbitrary bytes; what it accepts is rendered on a small
// 8-bit and float image with samples outside 0..255 too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <unistd.h>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/tone_color/CubeLutReader.h"
#include "mods/tone_color/ImageModLUT3D.h"
#include "tests/fuzz/FuzzTempFile.h"

namespace {

struct CubeTempFile {
    std::string path = fuzzsupport::makeTempFile(".cube");
    ~CubeTempFile() { ::unlink(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CubeTempFile file;
    fuzzsupport::writeBytes(file.path, data, size);

    ImageModLUT3D mod;
    const bool ok = parseCubeLut(GrowString(file.path.c_str()), &mod);
    if (ok != (mod.tableCount() > 0))
        __builtin_trap();
    if (!ok)
        return 0;

    ByteImage bytes(4, 2, 4);
    for (size_t i = 0; i < bytes.sampleCount(); ++i)
        bytes.data[i] = static_cast<uint8_t>(i * 37);
    mod.render8(bytes, nullptr);

    FloatImage floats(4, 2, 3);
    const float wild[] = {0.0f, 255.0f, 127.3f, -12.0f, 300.0f, NAN, INFINITY, -1e30f};
    for (size_t i = 0; i < floats.sampleCount(); ++i)
        floats.data[i] = wild[i % 8];
    mod.renderFloat(floats, nullptr);
    return 0;
}
