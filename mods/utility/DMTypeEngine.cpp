// Layout and drawing follow the Text Overlay's fixed arithmetic (26.6 positions truncated
// toward zero, double-precision compositing, truncated stores), so a rendered text is the
// same on every machine with the same font file.
//
// Two things keep odd input bounded: wrapping measures each distinct code point once and
// keeps a running sum per line (a megabyte on one line costs one pass, not one pass per
// word), and drawing skips glyphs whose face box cannot reach the buffer, so a line far
// outside the picture renders no bitmaps.

#include "mods/utility/DMTypeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr double kPi = 3.14159265358979323846;
// Keeps the character size inside what FreeType's 16-bit pixels-per-em can hold at 100 dpi.
constexpr double kMaxPoints = 47000.0;
// Pen positions beyond this many pixels cannot touch any buffer; clamping them keeps the
// 26.6 arithmetic inside FreeType's own integer ranges.
constexpr double kMaxPenPixels = 1.0e9;

bool isBreakCode(char32_t c) { return c == 0 || c == 9 || c == 32 || c == 13 || c == 10; }
bool isLineBreakCode(char32_t c) { return c == 13 || c == 10; }

long truncatedUnits(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    const double limited = std::max(-kMaxPenPixels, std::min(kMaxPenPixels, pixels));
    return long(limited * 64.0);
}

// A composited sample, truncated and kept inside 0..maxValue (NaN gives 0).
template <typename T>
T storedSample(double v, unsigned maxValue)
{
    if (!(v > 0.0))
        return 0;
    if (v >= double(maxValue))
        return T(maxValue);
    return T(v);
}

// Width of a candidate line from its advance sum and the last glyph that loaded in it: the
// last advance is replaced by the right edge of that glyph's ink.
float candidateWidth(float advanceSum, const DMTypeEngine::GlyphMetrics* last)
{
    if (!last)
        return advanceSum;
    return advanceSum - float(last->advance - last->bearingX - last->width) / 64.0f;
}

} // namespace

DMTypeEngine::DMTypeEngine(const DMString& fontPath, const DMString& family, const DMString& style)
    : fontPath(fontPath), family(family), style(style)
{
}

DMTypeEngine::~DMTypeEngine()
{
    if (faceReady && face)
        FT_Done_Face(face);
    if (libraryReady)
        FT_Done_FreeType(library);
}

void DMTypeEngine::setFont(const DMString& path, const DMString& familyName, const DMString& styleName)
{
    fontPath = path;
    family = familyName;
    style = styleName;
    if (faceReady && face)
        FT_Done_Face(face);
    face = nullptr;
    faceReady = false;
}

void DMTypeEngine::ensureFace()
{
    if (!libraryReady) {
        if (FT_Init_FreeType(&library) != 0) {
            std::printf("DMTypeEngine couldn't initialize library\n");
            library = nullptr;
        } else {
            libraryReady = true;
        }
    }
    if (faceReady || !libraryReady)
        return;
    FT_Face opened = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), -1, &opened) != 0) {
        std::printf("DMTypeEngine couldn't initialize font %s\n", fontPath.c_str());
        return;
    }
    const FT_Long faces = opened->num_faces;
    if (faces <= 0) {
        FT_Done_Face(opened);
        return;
    }
    // The highest face index whose names both match wins; without a match face 0 stays.
    for (FT_Long n = faces - 1; n >= 0; --n) {
        if (opened)
            FT_Done_Face(opened);
        opened = nullptr;
        if (FT_New_Face(library, fontPath.c_str(), n, &opened) != 0) {
            opened = nullptr;
            continue;
        }
        const bool sameFamily = opened->family_name && family == opened->family_name;
        const bool sameStyle = opened->style_name && style == opened->style_name;
        if (sameFamily && sameStyle)
            break;
    }
    if (!opened)
        return;
    face = opened;
    faceReady = true;
}

bool DMTypeEngine::prepare()
{
    ensureFace();
    if (!faceReady || !face)
        return false;
    double points = double(size);
    if (!(points > 0.0))
        points = 0.0;
    points = std::min(points, kMaxPoints);
    return FT_Set_Char_Size(face, 0, FT_F26Dot6(points * 64.0), 100, 0) == 0;
}

bool DMTypeEngine::loadMetrics(char32_t codePoint, GlyphMetrics& metrics)
{
    if (FT_Load_Char(face, FT_ULong(codePoint), FT_LOAD_NO_BITMAP) != 0)
        return false;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    metrics.advance = face->glyph->advance.x;
    metrics.bearingX = m.horiBearingX;
    metrics.bearingY = m.horiBearingY;
    metrics.width = m.width;
    metrics.height = m.height;
    return true;
}

float DMTypeEngine::lineHeight()
{
    if (!prepare())
        return 0.0f;
    return float(face->size->metrics.height) / 64.0f;
}

TextExtent DMTypeEngine::measureText(const std::u32string& line)
{
    TextExtent extent;
    if (line.empty() || !prepare())
        return extent;
    // Measured upright, whatever transform the last drawn glyph left on the face.
    FT_Set_Transform(face, nullptr, nullptr);
    float top = 0.0f;
    float bottom = 0.0f;
    float advanceSum = 0.0f;
    GlyphMetrics last;
    bool anyLoaded = false;
    for (const char32_t c : line) {
        GlyphMetrics m;
        if (!loadMetrics(c, m))
            continue;
        top = std::max(top, float(m.bearingY) / 64.0f);
        bottom = std::min(bottom, float(m.bearingY - m.height) / 64.0f);
        advanceSum += float(m.advance) / 64.0f;
        last = m;
        anyLoaded = true;
    }
    extent.width = candidateWidth(advanceSum, anyLoaded ? &last : nullptr);
    extent.height = top - bottom;
    return extent;
}

std::vector<DMString> DMTypeEngine::layoutLines(const DMString& text, float maxWidth, std::vector<float>* widths)
{
    std::u32string codes;
    try {
        codes = utf8ToUtf32(text);
    } catch (const std::exception&) {
        codes.clear(); // text that is not UTF-8 lays out as an empty text
    }
    const bool measurable = !codes.empty() && prepare();
    if (measurable)
        FT_Set_Transform(face, nullptr, nullptr);

    // Metrics of each distinct code point, loaded once for this layout (false: no glyph).
    std::unordered_map<char32_t, std::pair<bool, GlyphMetrics>> metricsOf;
    auto metricsFor = [&](char32_t c) -> const GlyphMetrics* {
        if (!measurable)
            return nullptr;
        auto it = metricsOf.find(c);
        if (it == metricsOf.end()) {
            GlyphMetrics m;
            const bool ok = loadMetrics(c, m);
            it = metricsOf.emplace(c, std::make_pair(ok, m)).first;
        }
        return it->second.first ? &it->second.second : nullptr;
    };

    std::vector<DMString> lines;
    const size_t n = codes.size();
    size_t lineStart = 0;
    size_t lastBreak = 0;
    float lastBreakWidth = 0.0f;
    // The candidate [lineStart, i) summed as measureText sums it: advances in order, and
    // the last glyph that loaded.
    float advanceSum = 0.0f;
    const GlyphMetrics* lastLoaded = nullptr;
    auto restartAt = [&](size_t from, size_t to) {
        advanceSum = 0.0f;
        lastLoaded = nullptr;
        for (size_t k = from; k < to; ++k)
            if (const GlyphMetrics* m = metricsFor(codes[k])) {
                advanceSum += float(m->advance) / 64.0f;
                lastLoaded = m;
            }
    };
    auto emit = [&](size_t from, size_t to, float width) {
        lines.push_back(utf32ToUtf8(codes.substr(from, to - from)));
        if (widths)
            widths->push_back(width);
    };

    size_t i = 0;
    while (i <= n) {
        const bool atEnd = i == n;
        const char32_t c = atEnd ? 0 : codes[i];
        if (atEnd || isBreakCode(c)) {
            const float w = i > lineStart ? candidateWidth(advanceSum, lastLoaded) : 0.0f;
            const bool lineBreak = !atEnd && isLineBreakCode(c);
            if (w > maxWidth && lastBreak > lineStart) {
                emit(lineStart, lastBreak - 1, lastBreakWidth);
                if (lastBreak < n && isLineBreakCode(codes[lastBreak])) {
                    // The wrap and a typed line break fall together: the break ends the line
                    // just wrapped rather than turning up as a glyph on the next one.
                    lineStart = lastBreak + 1;
                    lastBreak = lineStart;
                    lastBreakWidth = 0.0f;
                    i = lineStart;
                } else {
                    lineStart = lastBreak;
                    i = lastBreak + 1;
                }
                restartAt(lineStart, i);
                continue;
            }
            if (w <= maxWidth && !atEnd && !lineBreak) {
                lastBreak = i + 1;
                lastBreakWidth = w;
            } else {
                emit(lineStart, i, w);
                lineStart = lastBreak = i + 1;
                lastBreakWidth = w;
                if (atEnd)
                    break;
                ++i;
                restartAt(lineStart, i);
                continue;
            }
        }
        if (const GlyphMetrics* m = metricsFor(c)) {
            advanceSum += float(m->advance) / 64.0f;
            lastLoaded = m;
        }
        ++i;
    }
    return lines;
}

template <typename T>
void DMTypeEngine::drawLine(T* samples, int width, int height, int components, unsigned maxValue,
                            const DMString& line, float x, float baseline, bool antialias)
{
    std::u32string codes;
    try {
        codes = utf8ToUtf32(line);
    } catch (const std::exception&) {
        return;
    }
    if (!prepare())
        return;
    if (codes.empty() || !samples || width <= 0 || height <= 0 || components <= 0)
        return;

    const double theta = angle * kPi / 180.0;
    FT_Matrix rotation;
    rotation.xx = FT_Fixed(std::cos(theta) * 65536.0);
    rotation.xy = FT_Fixed(-std::sin(theta) * 65536.0);
    rotation.yx = FT_Fixed(std::sin(theta) * 65536.0);
    rotation.yy = FT_Fixed(std::cos(theta) * 65536.0);
    FT_Vector pen;
    pen.x = truncatedUnits(double(x));
    pen.y = truncatedUnits(double(height) - double(baseline));

    // Upright text lets the face box rule out glyphs that cannot reach the buffer.
    const bool upright = angle == 0.0 && FT_IS_SCALABLE(face);
    double boxLeft = 0.0, boxRight = 0.0, boxTop = 0.0, boxBottom = 0.0;
    if (upright) {
        const FT_Size_Metrics& sm = face->size->metrics;
        const double margin = 2.0 + double(sm.y_ppem) / 8.0;
        boxLeft = double(FT_MulFix(face->bbox.xMin, sm.x_scale)) / 64.0 - margin;
        boxRight = double(FT_MulFix(face->bbox.xMax, sm.x_scale)) / 64.0 + margin;
        boxTop = double(FT_MulFix(face->bbox.yMax, sm.y_scale)) / 64.0 + margin;
        boxBottom = double(FT_MulFix(face->bbox.yMin, sm.y_scale)) / 64.0 - margin;
        const double penRow = double(height) - double(pen.y) / 64.0;
        if (penRow - boxTop >= double(height) || penRow - boxBottom < 0.0)
            return;
    }

    const size_t pixels = size_t(width) * size_t(height);
    bool transparent = false;
    if (components > 3)
        for (size_t p = 0; p < pixels && !transparent; ++p)
            transparent = samples[p * size_t(components) + 3] != T(maxValue);
    const int colourCount = std::min(components, 3);
    const double maxD = double(maxValue);

    for (const char32_t c : codes) {
        FT_Set_Transform(face, &rotation, &pen);
        bool render = true;
        if (upright) {
            const double penColumn = double(pen.x) / 64.0;
            if (penColumn + boxLeft >= double(width))
                break; // advances never run backwards: the rest of the line is off to the right
            render = penColumn + boxRight >= 0.0;
        }
        if (FT_Load_Char(face, FT_ULong(c), render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (render && bitmap.buffer && (grey || mono)) {
            const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
            for (unsigned l = 0; l < bitmap.rows; ++l) {
                const long ty = long(height) - long(slot->bitmap_top) + long(l);
                if (ty < 0 || ty >= height)
                    continue;
                const unsigned char* row = bitmap.buffer + size_t(l) * size_t(stride);
                for (unsigned k = 0; k < bitmap.width; ++k) {
                    const long tx = long(slot->bitmap_left) + long(k);
                    if (tx < 0 || tx >= width)
                        continue;
                    const unsigned byte = grey ? row[k] : ((row[k >> 3] >> (7 - (k & 7))) & 1u) * 255u;
                    const double coverage = double(byte) / 255.0;
                    double d = antialias ? coverage : (coverage > 0.5 ? 1.0 : 0.0);
                    d *= colour[3];
                    T* s = samples + (size_t(ty) * size_t(width) + size_t(tx)) * size_t(components);
                    if (!transparent) {
                        for (int m = 0; m < colourCount; ++m)
                            s[m] = storedSample<T>(colour[m] * d * maxD + double(s[m]) * (1.0 - d), maxValue);
                    } else if (d != 0.0) {
                        if (d == 1.0) {
                            for (int m = 0; m < 3; ++m)
                                s[m] = storedSample<T>(colour[m] * maxD, maxValue);
                            s[3] = T(maxValue);
                        } else {
                            const double f = double(s[3]) / maxD;
                            const double g = d + f - d * f;
                            for (int m = 0; m < 3; ++m)
                                s[m] = storedSample<T>(
                                    (colour[m] * d + (1.0 - d) * (double(s[m]) / maxD) * f) * maxD / g, maxValue);
                            s[3] = storedSample<T>(g * maxD, maxValue);
                        }
                    }
                }
            }
        }
        pen.x += slot->advance.x;
        pen.y += slot->advance.y;
    }
}

void DMTypeEngine::drawLine8(uint8_t* samples, int width, int height, int components, unsigned maxValue,
                             const DMString& line, float x, float baseline, bool antialias)
{
    drawLine(samples, width, height, components, maxValue, line, x, baseline, antialias);
}

void DMTypeEngine::drawLine16(uint16_t* samples, int width, int height, int components, unsigned maxValue,
                              const DMString& line, float x, float baseline, bool antialias)
{
    drawLine(samples, width, height, components, maxValue, line, x, baseline, antialias);
}
