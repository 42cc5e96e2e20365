#pragma once
// The Text Overlay's type engine: one FreeType face chosen by family and style, sized at
// 100 dpi, that wraps UTF-8 text into lines and draws a line into an interleaved buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// Ink extent of a measured line, in pixels.
struct TextExtent {
    float width = 0.0f;
    float height = 0.0f;
};

class DMTypeEngine {
public:
    bool libraryReady = false;
    bool faceReady = false; // a face is open (the matching one, or face 0 of the file)
    DMString fontPath;
    DMString family;
    DMString style;
    FT_LibraryRec_* library = nullptr; // created on first use, kept for the engine's life
    FT_FaceRec_* face = nullptr;       // null until ensureFace opens one
    double angle = 0.0;                // degrees, counter-clockwise; the Text Overlay keeps 0
    float size = 50.0f;                // character height in points at 100 dpi
    double colour[4] = {1.0, 1.0, 1.0, 1.0}; // r, g, b in 0..1, then the opacity

    // Stores the names; opens nothing.
    DMTypeEngine(const DMString& fontPath, const DMString& family, const DMString& style);
    ~DMTypeEngine();
    DMTypeEngine(const DMTypeEngine&) = delete;
    DMTypeEngine& operator=(const DMTypeEngine&) = delete;

    // Takes other names and closes the open face; the next use opens the new one.
    void setFont(const DMString& fontPath, const DMString& family, const DMString& style);
    // Creates the library and opens the face when they are missing.
    void ensureFace();

    // Line spacing of the face at the current size in pixels; 0 without a face.
    float lineHeight();
    // Ink width and height of one line; 0 x 0 for an empty line or without a face.
    TextExtent measureText(const std::u32string& line);
    // The text wrapped into lines no wider than maxWidth (a lone over-wide word keeps its
    // line); widths, when given, receives each line's measured width. At least one line.
    std::vector<DMString> layoutLines(const DMString& text, float maxWidth, std::vector<float>* widths);
    // Draws one line with the pen at column x and the baseline at row baseline (rows from
    // the top) into width x height pixels of components interleaved samples each.
    void drawLine8(uint8_t* samples, int width, int height, int components, unsigned maxValue, const DMString& line,
                   float x, float baseline, bool antialias);
    void drawLine16(uint16_t* samples, int width, int height, int components, unsigned maxValue,
                    const DMString& line, float x, float baseline, bool antialias);

    // Glyph metrics in FreeType's 26.6 units, as measuring reads them.
    struct GlyphMetrics {
        long advance = 0;
        long bearingX = 0;
        long bearingY = 0;
        long width = 0;
        long height = 0;
    };

private:
    // ensureFace, then the character size; false when there is nothing to measure with.
    bool prepare();
    // Loads the code point's outline metrics; false when it cannot be loaded.
    bool loadMetrics(char32_t codePoint, GlyphMetrics& metrics);
    template <typename T>
    void drawLine(T* samples, int width, int height, int components, unsigned maxValue, const DMString& line,
                  float x, float baseline, bool antialias);
};
