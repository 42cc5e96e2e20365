/*
 * Samples a compound of mods on an even grid of RGB colours and prints the results as a text
 * table. One float image holds a whole blue plane: it is filled with grid colours in 0..255,
 * rendered in place by the compound, then printed in 0..1. The output goes through a replacing
 * file that is committed last, so an early return or an exception leaves without a commit.
 */
#include "mods/tone_color/CubeLutWriter.h"

#include <cstdio>
#include <new>
#include <string>

#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "mods/ImageModCompound.h"
#include "mods/tone_color/CubeLutReader.h"
#include "platform/FileSystem.h"

namespace {

// The file's name without its folder and extension, for the title line; a double quote
// would end the title early, so it becomes a single one.
std::string titleOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot belongs to the name: "/luts/.cube" keeps ".cube", while "/luts/a.b.cube" gives
    // "a.b".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char& c : name)
        if (c == '"' || c == '\r' || c == '\n')
            c = '\'';
    return name;
}

} // namespace

bool writeCubeLut(ImageModCompound& compound, const GrowString& path, int size)
{
    if (size < 2 || size > kCubeLutMax3DSize || path.length() == 0)
        return false;
    try {
        const std::string target = path.c_str();
        platform::ReplacingFile out(target);
        std::FILE* f = out.file();
        if (!f)
            return false;
        std::fprintf(f, "TITLE \"%s\"\r\n\r\n# Written by Lumiyo\r\n\r\nLUT_3D_SIZE %i\r\n\r\n",
                     titleOf(target).c_str(), size);
        // With 33 points the step is 1/32, so point 32 lands on 255, the full level.
        const float c = 1.0f / float(size - 1);
        const float toUnit = 0.003921569f;
        FloatImage plane(size, size, 3);
        // Red runs fastest and blue slowest, as the format orders its rows. The plane is refilled
        // for each blue because rendering overwrites it.
        for (int b = 0; b < size; ++b) {
            for (int g = 0; g < size; ++g)
                for (int r = 0; r < size; ++r) {
                    float* p = plane.pixelAt(r, g);
                    p[0] = float(r) * c * 255.0f;
                    p[1] = float(g) * c * 255.0f;
                    p[2] = float(b) * c * 255.0f;
                }
            compound.renderFloat(plane, nullptr);
            for (int g = 0; g < size; ++g)
                for (int r = 0; r < size; ++r) {
                    const float* p = plane.pixelAt(r, g);
                    std::fprintf(f, "%f %f %f\r\n", double(p[0] * toUnit), double(p[1] * toUnit),
                                 double(p[2] * toUnit));
                }
        }
        return out.commit();
    } catch (const std::bad_alloc&) {
        return false;
    }
}
