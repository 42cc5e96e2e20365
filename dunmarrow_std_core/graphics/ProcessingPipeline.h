#pragma once
// Renders a flattened mod list onto a float image, keeping the image after the longest
// unchanged leading run of mods for the next render; plus the display conversions.

#include "dunmarrow_std_core/data/GrowArray.h"
#include "dunmarrow_std_core/graphics/ImageBuffer.h"
#include "dunmarrow_std_core/graphics/RenderGeometry.h"

#include <mutex>

class DMColorManager;
class ImageMod;
class QImage;

class ProcessingPipeline {
public:
    bool useCache;
    FloatImage* cachedImage = nullptr;   // owned; null until first needed
    GrowArray<ImageMod*> modClones;      // owned clones of the last render's mods, expanded
    int cachedIndex = -1;                // position whose output cachedImage holds; -1 none
    int storeIndex = -1;                 // position after which this run stores; -1 none
    int contextValue = 0;                // copied into every ApplyContext
    RenderGeometry* geometry = nullptr;  // null, or &ownGeometry once the caller filled it
    RenderGeometry ownGeometry;
    bool finished = true;
    // Set by stopAndWait: the running render stops before its next mod, keeps nothing and
    // reports finished; the next render clears it.
    bool stopRequested = false;
    // True once a render ended early on stopRequested: its output is half rendered.
    bool stopped = false;
    // Set when the last render stopped for lack of memory: its output is half rendered.
    bool stoppedOutOfMemory = false;
    std::mutex stateLock;                // guards the clones, both indices and finished
    // Taken by the caller before it fills the request; render releases it on every path.
    std::mutex renderLock;

    explicit ProcessingPipeline(bool useCache);
    ~ProcessingPipeline();
    ProcessingPipeline(const ProcessingPipeline&) = delete;
    ProcessingPipeline& operator=(const ProcessingPipeline&) = delete;

    // Renders clones of the mods on output (null: in place on input) and releases
    // renderLock before it returns, also when it stops for lack of memory. The list's
    // storage is released; the mods stay the caller's. True when every mod ran, false
    // when the render stopped early (a stop request, or lack of memory).
    bool render(GrowArray<ImageMod*> mods, FloatImage* input, FloatImage* output);
    bool isFinished();
    // Asks a running render to stop and waits, sleeping that long between looks, until
    // it has. Returns at once when no render runs. Never call it from inside a render.
    void stopAndWait(float seconds);
    // Whether the last render ended on a stop request.
    bool wasStopped();
    // With renderLock held: forgets the kept image.
    void dropCache();
    // Compounds at full Amount, enabled and unmasked, replaced by their children.
    static void expandModList(const GrowArray<ImageMod*>& mods, GrowArray<ImageMod*>& out);

    // The size of the analysis image made from an input of width x height: at most 200
    // on the long side, the aspect ratio kept, never below 1 x 1 for a non-empty input.
    static void analysisSize(int width, int height, int& analysisWidth, int& analysisHeight);

private:
    void process(FloatImage* input, FloatImage* output);
};

// True when any mod of the list needs the analysis pre-pass; false for an empty list.
bool modListNeedsAnalysis(const GrowArray<ImageMod*>& mods);

// Writes the image (3 or more channels) into the ARGB32 target at (x, y), clipped to it;
// a valid manager of a converting kind takes the colours to the display first.
void copyFloatImageToQImage(const FloatImage& image, QImage& target, int x, int y,
                            const DMColorManager* manager);
// One row in place, from the manager's colour space to the display's, through 8-bit or
// 16-bit samples; alpha and further samples stay.
void convertFloatRowToDisplay8(FloatImage& image, int row, const DMColorManager& manager);
void convertFloatRowToDisplay16(FloatImage& image, int row, const DMColorManager& manager);
// Every row of the image on the parallel-for, 16-bit when highPrecision.
void convertFloatImageToDisplay(FloatImage& image, const DMColorManager& manager,
                                bool highPrecision);
