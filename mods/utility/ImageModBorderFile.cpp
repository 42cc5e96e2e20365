// Every picture border of the program shares one lock: renders of all clones on all
// threads take it for the cache and the blend. Decoding and resizing a picture happen
// outside it, so one slow file does not hold every other render up.

#include "mods/utility/ImageModBorderFile.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "media/EffectPictures.h"

namespace {

// Blends a frame picture over a photo and works out the output size and bands which that picture
// calls for. The geometry functions combine the main picture's aspect with four inset fractions,
// either given to a constructor or measured from the picture's alpha, and turnedFor decides for
// them and for paint whether the picture lies on its side. paint keeps the resized picture in
// cached_ and touches it only while holding this lock. The custom border owns an inner border
// built from its "File" entry and forwards geometry and rendering to it, with simple fallbacks
// while there is none.
std::mutex borderPictureLock;

float aspectOf(int width, int height)
{
    // Both sides are tested so that a missing size gives -1 instead of a division by zero;
    // outputSize relies on that sign to leave such a picture out of its sums.
    return width > 0 && height > 0 ? float(width) / float(height) : -1.0f;
}

}  // namespace

ImageModBorderFile::ImageModBorderFile(const GrowString& name, const GrowString& label,
                                       const BorderImageSource& main, const BorderImageSource& thumbnail,
                                       const BorderPictureInsets* insets)
    : ImageModBorder(name, label), main_(main), thumbnail_(thumbnail)
{
    if (insets)
        insets_ = *insets;
    pictureAspect_ = aspectOf(main_.width, main_.height);
    version = 1;
}

ImageModBorderFile::ImageModBorderFile(const ImageModBorderFile& other) : ImageModBorder(GrowString(), GrowString())
{
    // The base was built with empty names, so the shared state has to come through copyFrom.
    // cached_ cannot be copied, being a unique_ptr, so a clone resizes its own picture at its
    // first render, and its pictureLoads_ starts at 0.
    ImageMod::copyFrom(other);
    insets_ = other.insets_;
    pictureAspect_ = other.pictureAspect_;
    main_ = other.main_;
    thumbnail_ = other.thumbnail_;
}

ImageModBorderFile::ImageModBorderFile(const GrowString& picturePath, bool* ok)
    : ImageModBorder(GrowString(), GrowString())
{
    version = 1;
    ByteImage picture(1, 1, 4);
    const bool loaded = loadEffectPicture8(picturePath, picture);
    if (ok)
        *ok = loaded;
    // On failure the insets stay 0, the aspect stays -1 and both sources stay empty. reloadBorder
    // discards such an object after looking at ok.
    if (!loaded)
        return;
    const int w = picture.width, h = picture.height;
    if (picture.fPixelWidth >= 4) {
        // The bounds start inverted, so a picture with no see-through pixel fails both tests below
        // and keeps insets of 0. Alpha from 252 up counts as frame, which lets nearly opaque
        // pixels pass as solid.
        int minCol = w - 1, maxCol = 0, minRow = h - 1, maxRow = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = picture.row(y);
            for (int x = 0; x < w; ++x)
                if (row[size_t(x) * size_t(picture.fPixelWidth) + 3] < 252) {
                    minCol = std::min(minCol, x);
                    maxCol = std::max(maxCol, x);
                    minRow = std::min(minRow, y);
                    maxRow = std::max(maxRow, y);
                }
        }
        std::printf("border LRTB pixels %i %i %i %i\n", minCol, maxCol, minRow, maxRow);
        if (minCol < maxCol) {
            // Insets are stored as fractions so that they hold for any output size: a window
            // starting at column 100 of a 1000-pixel picture gives a left inset of 0.1.
            insets_.left = float(minCol) * (1.0f / float(w));
            insets_.right = float(w - maxCol) * (1.0f / float(w));
        }
        if (minRow < maxRow) {
            insets_.top = float(minRow) * (1.0f / float(h));
            insets_.bottom = float(h - maxRow) * (1.0f / float(h));
        }
    }
    main_ = BorderImageSource{picturePath, w, h};
    // A picture from a file has no smaller version, so both sources are the same and paint's
    // choice between them makes no difference.
    thumbnail_ = main_;
    pictureAspect_ = aspectOf(w, h);
}

ImageModBorderFile::~ImageModBorderFile() = default;

ImageMod* ImageModBorderFile::createInstance() const
{
    return new ImageModBorderFile(*this);
}

bool ImageModBorderFile::turnedFor(float q) const
{
    return (q > 1.0f && pictureAspect_ < 1.0f) || (q < 1.0f && pictureAspect_ > 1.0f);
}

float ImageModBorderFile::frameAspect(float q)
{
    // A 3:2 picture has aspect 1.5; for a portrait photo of 0.75 it is turned and the frame's
    // aspect becomes 1 / 1.5, about 0.67.
    return turnedFor(q) ? 1.0f / pictureAspect_ : pictureAspect_;
}

float ImageModBorderFile::windowAspect(float q)
{
    // b and c are the window's width and height measured in picture heights. With aspect 1.5, half
    // the width and a quarter of the height covered, both are 0.75 and the window is square.
    const float b = (1.0f - (insets_.left + insets_.right)) * pictureAspect_;
    const float c = 1.0f - (insets_.top + insets_.bottom);
    return turnedFor(q) ? c / b : b / c;
}

void ImageModBorderFile::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop, float angle,
                                    float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    naturalPhotoSize(sourceWidth, sourceHeight, crop, angle, &w, &h);
    // A photo without height counts as square, which never turns the picture and avoids dividing
    // by zero.
    const bool turned = turnedFor(h > 0.0f ? w / h : 1.0f);
    // hx and hy are the factors by which the photo must grow for the window to be as large as the
    // photo. Insets adding up to 1 make them infinite and larger ones make them negative; the test
    // below then keeps the natural photo size.
    const float hx = 1.0f / (1.0f - (insets_.left + insets_.right));
    const float hy = 1.0f / (1.0f - (insets_.top + insets_.bottom));
    const float a = pictureAspect_;
    float outW = w, outH = h;
    if (a > 0.0f && std::isfinite(hx) && std::isfinite(hy) && hx > 0.0f && hy > 0.0f) {
        if (!turned) {
            const float wp = w * hx, hp = h * hy;
            // Takes the largest size of the picture's shape that fits inside the grown photo,
            // rounding the derived side. With insets of 0.25 all round, a 1200 x 1000 photo grows
            // to 2400 x 2000; a picture of aspect 1.5 is wider than that 1.2, so the width stays
            // 2400 and the height becomes 1600.
            if (a > wp / hp) {
                outW = wp;
                outH = float(truncatedPixels(wp / a + 0.5f));
            } else {
                outW = float(truncatedPixels(a * hp + 0.5f));
                outH = hp;
            }
        } else {
            // Turned, the picture's top and bottom insets lie along the output's width, so hx and
            // hy change places and the aspect is inverted.
            const float wp = w * hy, hp = h * hx;
            if (1.0f / a > wp / hp) {
                outW = wp;
                outH = float(truncatedPixels(wp * a + 0.5f));
            } else {
                outW = float(truncatedPixels((1.0f / a) * hp + 0.5f));
                outH = hp;
            }
        }
        const int pw = turned ? main_.height : main_.width;
        const int ph = turned ? main_.width : main_.height;
        // The output never exceeds the main picture, so the frame is not enlarged. Both sides are
        // replaced together, because capping one alone would distort the picture's shape.
        if (outW > float(pw) || outH > float(ph)) {
            outW = float(pw);
            outH = float(ph);
        }
    }
    *width = outW;
    *height = outH;
}

PixelInsets ImageModBorderFile::geometryBand(int, int, const CropFractions*, float, int width, int height)
{
    const float w = float(width), h = float(height);
    if (!turnedFor(height > 0 ? w / h : 1.0f))
        return PixelInsets{truncatedPixels(w * insets_.left), truncatedPixels(w * insets_.right),
                           truncatedPixels(insets_.top * h), truncatedPixels(h * insets_.bottom)};
    // A clockwise quarter turn brings the picture's bottom edge to the left, its top to the right,
    // its left to the top and its right to the bottom. This must agree with the pixel mapping in
    // paint, or the band and the drawn frame would not line up.
    return PixelInsets{truncatedPixels(insets_.bottom * w), truncatedPixels(insets_.top * w),
                       truncatedPixels(h * insets_.left), truncatedPixels(h * insets_.right)};
}

template <typename T>
void ImageModBorderFile::paint(ImageBuffer<T>& image, const ApplyContext* context)
{
    if (!image.data || image.width <= 0 || image.height <= 0)
        return;
    const OutputFrame frame = outputFrame(image, context);
    const int W = frame.fullWidth, H = frame.fullHeight;
    if (W <= 0 || H <= 0)
        return;
    const bool turned = turnedFor(float(W) / float(H));
    // The cached picture is kept unturned, so its sides are swapped here for a turned one and the
    // turn is made pixel by pixel in the blend.
    const int cacheW = turned ? H : W, cacheH = turned ? W : H;

    std::unique_lock<std::mutex> hold(borderPictureLock);
    if (!cached_ || cached_->width != cacheW || cached_->height != cacheH) {
        // The old picture is dropped before the lock is released, so its memory is free during
        // decoding and a failed load leaves no picture of the wrong size behind.
        cached_.reset();
        // The thumbnail serves when it is at least as wide as the output, measured along its
        // height if turned; otherwise the main picture is decoded.
        const BorderImageSource& source = W <= (turned ? thumbnail_.height : thumbnail_.width) ? thumbnail_ : main_;
        const GrowString path = source.path;
        hold.unlock();
        ByteImage loaded(1, 1, 4);
        std::unique_ptr<ByteImage> resized;
        if (loadEffectPicture8(path, loaded)) {
            resized.reset(loaded.cropRotateResize(cacheW, cacheH, nullptr, 0.0f, nullptr, nullptr, false));
        }
        // The lock is taken again before any member changes and stays held through the blend, so
        // no other render can replace cached_ while its pixels are read.
        hold.lock();
        ++pictureLoads_;
        // Without a picture of exactly the wanted size the image is left as it was, and the next
        // render tries the load again.
        if (!resized || resized->width != cacheW || resized->height != cacheH)
            return;
        cached_ = std::move(resized);
    }
    const ByteImage& picture = *cached_;
    const int pc = picture.fPixelWidth, ic = image.fPixelWidth;
    const int channels = std::min(pc, ic);
    const int alphaAt = pc >= 4 ? 3 : -1;
    // The image may be just a part of the output, placed at frame.x and frame.y. Cutting the loops
    // at the output's edge keeps the picture lookups below inside the cached size.
    const int cols = std::min(W - frame.x, image.width);
    const int rows = std::min(H - frame.y, image.height);
    for (int r = 0; r < rows; ++r) {
        const int Y = frame.y + r;
        T* out = image.row(r);
        for (int c = 0; c < cols; ++c) {
            const int X = frame.x + c;
            const int px = turned ? Y : X;
            // In a turned 300-pixel-wide output, X = 0 reads picture row 299, the bottom one, and
            // X = 299 reads row 0.
            const int py = turned ? W - 1 - X : Y;
            const uint8_t* p = picture.row(py) + size_t(px) * size_t(pc);
            // A picture without an alpha channel counts as opaque and covers the photo completely.
            const float a = float(double(alphaAt >= 0 ? p[alphaAt] : 255) / 255.0);
            T* o = out + size_t(c) * size_t(ic);
            for (int k = 0; k < channels; ++k) {
                // The 8-bit result is cut, not rounded: 200 over 100 at alpha 128 gives about
                // 150.2 and stores 150. Float pixels are mixed with the unscaled picture bytes, so
                // they must use the same 0 to 255 scale.
                if constexpr (std::is_same_v<T, uint8_t>)
                    o[k] = uint8_t(int(float(p[k]) * a + float(o[k]) * (1.0f - a)));
                else
                    o[k] = float(p[k]) * a + (1.0f - a) * o[k];
            }
        }
    }
}

void ImageModBorderFile::render8(ByteImage& image, const ApplyContext* context)
{
    paint(image, context);
}

void ImageModBorderFile::renderFloat(FloatImage& image, const ApplyContext* context)
{
    paint(image, context);
}

// ---- ImageModBorderFileCustom ----

ImageModBorderFileCustom::ImageModBorderFileCustom()
    : ImageModBorder(GrowString("Custom File Border"), GrowString("Image Border"))
{
    description = GrowString("A border based on an input file that includes transparency where you want the image to "
                             "show through.");
    version = 1;
    // "File" has to stay the first entry, because reloadBorder looks it up at index 0.
    ModParameter file{GrowString("File"), true};
    file.value = new ImageModVariableDataFile(GrowString(""), GrowStringArray{"png", "tif", "tiff"});
    addParameter(file);
}

ImageModBorderFileCustom::~ImageModBorderFileCustom() = default;

ImageMod* ImageModBorderFileCustom::createInstance() const
{
    auto* copy = new ImageModBorderFileCustom();
    // The cast holds because the inner createInstance makes an ImageModBorderFile. Cloning it
    // carries the measured insets over without decoding the file again.
    if (inner_)
        copy->inner_.reset(static_cast<ImageModBorderFile*>(inner_->createInstance()));
    return copy;
}

void ImageModBorderFileCustom::parameterChanged(int32_t)
{
    reloadBorder();
}

void ImageModBorderFileCustom::reloadBorder()
{
    const ModParameter* entry = parameterAt(0);
    const ImageModVariableDataFile* file = entry ? entry->asFile() : nullptr;
    const GrowString path = file ? file->path : GrowString("");
    // The old border goes first, so an empty path or a failed load leaves none rather than the
    // previous picture.
    inner_.reset();
    // ensureInner comes back here at each query while there is no border. With an unchanged path
    // the noted problem is kept, and only a different path clears it.
    if (path != reportedPath_) {
        // A new path may be reported again once it fails.
        if (reportedPath_.length() > 0)
            forgetEffectPictureProblem(reportedPath_);
        reportedPath_ = path;
    }
    if (path.length() == 0)
        return;
    bool ok = false;
    auto border = std::make_unique<ImageModBorderFile>(path, &ok);
    if (ok)
        inner_ = std::move(border);
}

ImageModBorderFile* ImageModBorderFileCustom::ensureInner()
{
    // Builds the border at first use. After a failure inner_ stays null, so the next query tries
    // the file again.
    if (!inner_)
        reloadBorder();
    return inner_.get();
}

float ImageModBorderFileCustom::frameAspect(float q)
{
    if (ImageModBorderFile* inner = ensureInner())
        return inner->frameAspect(q);
    std::printf("and aspect %f\n", double(q));
    // With no picture the frame takes the photo's own shape.
    return q;
}

float ImageModBorderFileCustom::windowAspect(float q)
{
    if (ImageModBorderFile* inner = ensureInner())
        return inner->windowAspect(q);
    return q;
}

void ImageModBorderFileCustom::outputSize(float sourceWidth, float sourceHeight, const CropFractions* crop,
                                          float angle, float* width, float* height)
{
    if (ImageModBorderFile* inner = ensureInner())
        return inner->outputSize(sourceWidth, sourceHeight, crop, angle, width, height);
    ImageModBorder::outputSize(sourceWidth, sourceHeight, crop, angle, width, height);
}

ByteImage* ImageModBorderFileCustom::cropRotateResize8(const ByteImage& source, ByteImage* target, float width,
                                                       float height, const CropFractions* crop, float angle,
                                                       bool exact)
{
    // Running this on the inner object makes the base code use that border's geometry overrides
    // instead of this wrapper's.
    if (ImageModBorderFile* inner = ensureInner())
        return inner->cropRotateResize8(source, target, width, height, crop, angle, exact);
    return ImageModBorder::cropRotateResize8(source, target, width, height, crop, angle, exact);
}

FloatImage* ImageModBorderFileCustom::cropRotateResizeFloat(const FloatImage& source, FloatImage* target,
                                                            float width, float height, const CropFractions* crop,
                                                            float angle, bool exact)
{
    if (ImageModBorderFile* inner = ensureInner())
        return inner->cropRotateResizeFloat(source, target, width, height, crop, angle, exact);
    return ImageModBorder::cropRotateResizeFloat(source, target, width, height, crop, angle, exact);
}

PixelInsets ImageModBorderFileCustom::geometryBand(int sourceWidth, int sourceHeight, const CropFractions* crop,
                                                   float angle, int width, int height)
{
    if (ImageModBorderFile* inner = ensureInner())
        return inner->geometryBand(sourceWidth, sourceHeight, crop, angle, width, height);
    return ImageModBorder::geometryBand(sourceWidth, sourceHeight, crop, angle, width, height);
}

void ImageModBorderFileCustom::render8(ByteImage& image, const ApplyContext* context)
{
    // Without a usable picture the image is left unchanged.
    if (ImageModBorderFile* inner = ensureInner())
        inner->render8(image, context);
}

void ImageModBorderFileCustom::renderFloat(FloatImage& image, const ApplyContext* context)
{
    if (ImageModBorderFile* inner = ensureInner())
        inner->renderFloat(image, context);
}
