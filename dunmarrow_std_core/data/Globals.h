#pragma once
// The process-wide objects built before main (constant strings, the grain noise
// table and curves, the shared-image locks of effects, font caches, copy buffers)
// and three small services: a sleep, a detached background run and the UI scale.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/data/GrowString.h"
#include "dunmarrow_std_core/data/InstalledFonts.h"

class Curve;
class ImageMod;

// Parameter hints tested by the parameter controls.
extern const GrowString hintAllowLineSelection;      // "allowlineselection"
extern const GrowString hintDrawPointsRadiusTool;    // "drawpointsradiusTool"
extern const GrowString hintDrawPointsWithLine;      // "drawpointswithline"
extern const GrowString hintResetColorPickerToWhite; // "resetcolorpickertowhite"

// The name of every effect's variation parameter and its shown label.
extern const GrowString variationParameterName; // "Variation"
extern const GrowString variationLabel;         // "Remix"

// 37,003 values 0.000..0.999 drawn from the C runtime's generator seeded with 17.
extern GrowArray<float> grainNoiseTable;
// The two grain curves.
const Curve& grainCurve1(); // "0 0 .1 1 .25 1 .5 1 .75 1 .95 1 1 0"
const Curve& grainCurve2(); // "0 0 .1 1 .25 1 .5 1 .75 1 .90 1 1 0"

// Each guards the one-time loading of an image that every instance of its effect shares.
extern std::mutex& bokehLightsImageLock;
extern std::mutex& lensFlareImageLock;
extern std::mutex& compositeImageLock;
extern std::mutex& watermarkImageLock;
extern std::mutex& fileBorderImageLock;

// The text overlay's font lists, shared by every Text Overlay. Mods are made on the
// window's thread and on worker threads (filter files read for a batch or a thumbnail),
// so every read and write of the four holds textOverlayFontLock.
extern std::vector<InstalledFont> installedFontList; // filled by the first text overlay
extern GrowStringArray fontNameList;                 // family + " " + style per record
extern GrowStringArray favoriteFontList;             // most recent first, at most 10
extern GrowString lastFontName;                      // the font last picked in any text overlay
extern std::mutex& textOverlayFontLock;

// Shared by every curve editor (Copy Curve, Paste Curve).
std::vector<Curve>& curveCopyBuffer();
// The tray's copied tiles; the mods are owned copies.
extern GrowArray<ImageMod*> tileCopyBuffer;
// Deletes the copied tiles and empties the buffer.
void clearTileCopyBuffer();

// The photo property names are the media code's photoPropertyNames()
// (media/MultiImageLoaderSaverMetadata.h), built from its property table on first use.

// The 15-bit rand() of the platform's C runtime (state x 214013 + 2531011, draw
// (state >> 16) & 0x7fff) with one state per thread, seed 1 on every new thread: the grain
// effects draw from it, so render threads side by side never race on a shared state.
int32_t threadRand15();
// Restarts the calling thread's sequence (tests compare renders with it).
void seedThreadRand15(uint32_t seed);
// The calling thread's state now. An effect that shares its draws out among worker threads
// starts each share where the sequence would be (rand15Skip), then moves the thread's own
// sequence on with seedThreadRand15 as if it had drawn them all itself.
uint32_t threadRand15State();
// The state n draws after this one, in steps that grow with log n.
uint32_t rand15Skip(uint32_t state, uint64_t n);
// One draw of the same sequence from a state of one's own.
inline int32_t rand15Next(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

// Blocks until the steady clock passes now + seconds (whole microseconds); zero or
// negative returns at once.
void sleepSeconds(float seconds);
// Runs a copy of the function on a new thread that is detached at once.
void runInBackground(std::function<void()> function);

// The interface scale (the screen's device pixel ratio), 1.0 until set.
float uiScale();
void setUiScale(float scale);
