#pragma once
// Test helpers for the model wrapper: the small ONNX models that scripts/make_test_models.py
// builds into the build tree (the script says what each computes), a patterned image, and
// the text of the error a call raises.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dunmarrow_std_core/graphics/IntImage.h"
#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

namespace testsupport {

inline std::string testModel(const std::string& fileName)
{
    return std::string(LUMIYO_TEST_MODELS_DIR) + "/" + fileName;
}

// The check text of a planar tensor whose shape does not fit the image.
inline const char* const kPlanarShapeCheck =
    "tensorShape.size() == 4 && tensorShape[1] == imComponents && tensorShape[2] == imWidth && "
    "tensorShape[3] == imHeight";

// An 8-bit RGB image whose samples differ from their neighbours', so that any slip of a
// pixel or a channel shows.
inline IntImage patternedRgb8(int w, int h)
{
    IntImage im(w, h, IntImage::RGB, IntImage::Depth8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                im.data8()[im.pixelIndex(x, y) * 3 + size_t(c)] = uint8_t((x * 37 + y * 11 + c * 85) % 256);
    return im;
}

// A 0 x 0 8-bit RGB image for a call to re-create (the default IntImage is 16-bit).
inline IntImage emptyRgb8()
{
    return IntImage(0, 0, IntImage::RGB, IntImage::Depth8);
}

inline int sample8(const IntImage& im, int x, int y, int c)
{
    return im.data8()[im.pixelIndex(x, y) * size_t(im.componentCount) + size_t(c)];
}

// The message of the DMOnnxError the call raises, "(no error)" when it raises none.
template <typename F>
std::string onnxErrorOf(F&& call)
{
    try {
        call();
    } catch (const DMOnnxError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace testsupport
