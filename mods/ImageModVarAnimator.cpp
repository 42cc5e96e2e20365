/*
 * Turns key texts into number lists once, at construction, and from then on writes a blended value
 * into a parameter entry for whatever frame apply() is given. A frame becomes a loop position
 * measured in keys, and the two keys around that position are mixed linearly. The animators keep
 * no playback state, so frames may come in any order. Each apply() asks the entry for its typed
 * value afresh, because the entry's setters can replace that object between frames.
 */
#include "mods/ImageModVarAnimator.h"

#include <cmath>
#include <limits>

#include "mods/Curve.h"
#include "mods/ModParameter.h"

namespace {

// Position in the loop, 0 .. keyCount - 1. A loop shorter than two frames (a zero or
// tiny duration) would divide by zero: it stands still on the first key instead.
float loopPosition(int32_t frame, int32_t period, int32_t keyCount)
{
    if (period < 2 || keyCount < 2)
        return 0.0f;
    int32_t r = frame % period;
    if (r < 0) // a frame counter that wrapped around still lands inside the loop
        r += period;
    // Dividing by period - 1 puts the last key exactly on the loop's last frame: with period 5 and
    // 3 keys, frame 3 gives 3 / 4 * 2 = 1.5, frame 4 gives 2 and frame 5 is back at 0.
    return float(r) / float(period - 1) * float(keyCount - 1);
}

// Linear interpolation of the keys at loop position t; indices are kept inside the list.
template <typename Get>
auto interpolate(float t, int32_t keyCount, Get key) -> decltype(key(0))
{
    // Needs at least one key: with keyCount 0 both indices would end up at -1.
    int32_t i = int32_t(std::floor(t));
    int32_t j = int32_t(std::ceil(t));
    if (i < 0)
        i = 0;
    if (j > keyCount - 1)
        j = keyCount - 1;
    if (i > j)
        i = j;
    // On a whole t both weights below would be 0 and the result 0 instead of the key. Otherwise t
    // = 1.25 gives 0.25 * key(2) + 0.75 * key(1).
    if (i == j)
        return key(i);
    return (t - float(i)) * key(j) + (float(j) - t) * key(i);
}

float interpolateKeys(const GrowArray<float>& keys, int32_t frame, int32_t period)
{
    const float t = loopPosition(frame, period, keys.count);
    return interpolate(t, keys.count, [&](int32_t k) { return keys.items[k]; });
}

// Truncation toward zero that keeps NaN and huge key values out of undefined territory.
int32_t truncatedIndex(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

void readKeys(GrowString text, GrowArray<float>& keys)
{
    // The loop ends because takeToken shortens the text, which is why the text comes by value.
    while (text.length() > 0)
        keys.push(float(text.takeToken().toFloat()));
}

} // namespace

// ---- Float ----

ImageModVarAnimatorFloat::ImageModVarAnimatorFloat(ModParameter* target, const GrowString& keyText, int32_t period)
    : targetParameter(target), period(period)
{
    readKeys(keyText, keys);
    // An index is truncated in apply(), so without the repeat the last option would show on the
    // final frame only. Keys 0 1 2 over 10 frames become 0 1 2 2: frames 0-2 pick 0, 3-5 pick 1
    // and 6-9 pick 2.
    if (target && target->asChoice())
        keys.push(keys.count > 0 ? keys.items[keys.count - 1] : 0.0f);
}

void ImageModVarAnimatorFloat::apply(int32_t frame)
{
    if (!targetParameter || keys.count == 0)
        return;
    const float v = interpolateKeys(keys, frame, period);
    if (ImageModVariableDataFloat* f = targetParameter->asFloat()) {
        f->value = v;
    } else if (ImageModVariableDataCurve* c = targetParameter->asCurve()) {
        c->curve.hueOffset = v;
    } else if (ImageModVariableDataChoice* choice = targetParameter->asChoice()) {
        choice->selectedIndex = truncatedIndex(v);
    }
}

// ---- ColorHSVA ----

ImageModVarAnimatorColorHSVA::ImageModVarAnimatorColorHSVA(ModParameter* target, const GrowString& keyText,
                                                           int32_t period)
    : targetParameter(target), period(period)
{
    GrowString text(keyText);
    while (text.length() > 0) {
        // One push to each list per pass keeps the four lists equally long, even when the text
        // ends inside a group; apply() relies on that.
        hueKeys.push(float(text.takeToken().toFloat()));
        saturationKeys.push(float(text.takeToken().toFloat()));
        valueKeys.push(float(text.takeToken().toFloat()));
        alphaKeys.push(float(text.takeToken().toFloat()));
    }
}

void ImageModVarAnimatorColorHSVA::apply(int32_t frame)
{
    if (!targetParameter || hueKeys.count == 0)
        return;
    ImageModVariableDataColor* colour = targetParameter->asColor();
    if (!colour)
        return;
    const int32_t n = hueKeys.count;
    const float t = loopPosition(frame, period, n);
    // Hue is mixed as a plain number: halfway between keys 350 and 10 it is 180, not 0.
    const float h = interpolate(t, n, [&](int32_t k) { return hueKeys.items[k]; });
    const float s = interpolate(t, n, [&](int32_t k) { return saturationKeys.items[k]; });
    const float v = interpolate(t, n, [&](int32_t k) { return valueKeys.items[k]; });
    const float a = interpolate(t, n, [&](int32_t k) { return alphaKeys.items[k]; });
    colour->color.setHSV(h, s, v);
    // Keys hold alpha as 0..1 while the colour holds 0..255, so 0.5 becomes 127.5.
    colour->color.setAlpha(a * 255.0f);
}

// ---- Curve ----

ImageModVarAnimatorCurve::ImageModVarAnimatorCurve(ModParameter* target, const GrowStringArray& texts,
                                                   const GrowArray<int32_t>& periods)
    : targetParameter(target), periods(periods)
{
    for (int32_t i = 0; i < texts.count; ++i) {
        GrowString text(texts.items[i]);
        GrowArray<Point> track;
        while (text.length() > 0) {
            const GrowString x = text.takeToken();
            // An empty token ends the track, and an x left without its y is dropped.
            if (x.length() == 0)
                break;
            const GrowString y = text.takeToken();
            if (y.length() == 0)
                break;
            Point p;
            p.x = float(x.toFloat());
            p.y = float(y.toFloat());
            track.push(p);
        }
        // apply() passes keys.count straight to interpolate, which cannot take an empty track.
        if (track.count > 0)
            tracks.push(track);
    }
}

void ImageModVarAnimatorCurve::apply(int32_t frame)
{
    if (!targetParameter)
        return;
    ImageModVariableDataCurve* value = targetParameter->asCurve();
    if (!value)
        return;
    Curve& curve = value->curve;
    // Each track writes to the point of its own index, so a curve with too few points gets more
    // before the loop.
    while (curve.pointCount() < tracks.count)
        curve.insertMidpoint(0);
    for (int32_t k = 0; k < tracks.count; ++k) {
        const GrowArray<Point>& keys = tracks.items[k];
        // A track without a period of its own stands still on its first key.
        const int32_t period = k < periods.count ? periods.items[k] : 0;
        const float t = loopPosition(frame, period, keys.count);
        CurvePoint* p = curve.pointAt(k);
        if (!p)
            continue;
        p->x = interpolate(t, keys.count, [&](int32_t i) { return keys.items[i].x; });
        p->y = interpolate(t, keys.count, [&](int32_t i) { return keys.items[i].y; });
    }
    curve.update();
}
