#pragma once
// The "Painted Mask": a 2000 x 2000 16-bit grey mask painted by the user over the whole
// uncropped picture, optionally smoothed.
//
// The painted and smoothed images are shared by the tray's selector, its render clones and
// the painting overlay. Every access goes through the shared PaintedMaskStore's lock:
// the overlay paints under lockForPainting(), renders take a private snapshot of the pixels
// they sample in prepareMask, so pixel loops never read memory that is being painted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mods/ImageModSelector.h"

class IntImage;

// The mask images of one Painted Mask, shared by all its copies.
class PaintedMaskStore {
public:
    static constexpr int kMaskSize = 2000;

    PaintedMaskStore();
    ~PaintedMaskStore();

    // Held while the painting overlay (or undo) writes into painted().
    std::unique_lock<std::mutex> lockForPainting() { return std::unique_lock<std::mutex>(mutex); }
    std::mutex& lock() { return mutex; }

    // Only touch these while holding the lock.
    IntImage& painted() { return *paintedImage; }
    IntImage& smoothed() { return *smoothedImage; }

private:
    std::mutex mutex;
    std::unique_ptr<IntImage> paintedImage;
    std::unique_ptr<IntImage> smoothedImage;
};

class ImageModImageSelector : public ImageModSelector {
public:
    static constexpr int kMaskSize = 2000;
    static constexpr int kSmoothingScale = 1000;

    ImageModImageSelector();
    ~ImageModImageSelector() override;

    ImageMod* createInstance() const override;
    // Shares the mask images with the source.
    void copyFrom(const ImageMod& other) override;
    // A change of "Image Tag" or "Extra Smoothing" queues a rebuild of the smoothed mask.
    void parameterChanged(int32_t index) override;
    void prepareMask(const MaskTarget& image, const ApplyContext* context) override;
    float maskValue8(const ByteImage& image, int32_t x, int32_t y,
                     const RenderGeometry* geometry = nullptr) const override;
    float maskValueFloat(const FloatImage& image, int32_t x, int32_t y,
                         const RenderGeometry* geometry = nullptr) const override;

    float maskAt(int32_t x, int32_t y) const;

    // "Brush Flow" and "Brush Sharpness"; 0 when the entry holds no Float.
    float brushFlow() const;
    float brushSharpness() const;

    // The painted mask, created (with the smoothed one: 2000 x 2000, grey, 16-bit, all 0)
    // on first request. Write into it only while holding lockMask().
    std::shared_ptr<IntImage> maskImage();
    // Serialises painting with the renders' reads; creates the mask like maskImage().
    std::unique_lock<std::mutex> lockMask();
    // The shared store, created on first request.
    std::shared_ptr<PaintedMaskStore> maskStore();
    // The store if one exists, else null (never creates).
    std::shared_ptr<PaintedMaskStore> existingMaskStore() const { return std::atomic_load(&store); }

    // Text queued in the painted mask's strings to ask for a rebuild of the smoothed mask.
    static const char* refreshRequest() { return "ImageModImageSelector Refresh"; }

private:
    std::shared_ptr<PaintedMaskStore> store;

    // Cached by prepareMask: a private copy of the samples this render reads (painted or
    // smoothed), so the pixel loops read nothing the overlay may be writing.
    std::vector<uint16_t> snapshot;
    int snapshotWidth = 0, snapshotHeight = 0;
    int windowX = 0, windowY = 0;     // where the copied window lies in the mask
    int maskWidth = 0, maskHeight = 0; // the size of the mask it was copied from
    bool hasSnapshot = false;
    double sx = 0.0, sy = 0.0;
    int offX = 0, offY = 0;
    bool normal = true;
};
