/*
 * Converts integer images between an ICC profile and the display's profile with Little CMS. Both
 * constructors and setKind end in setProfile, which stores the profile bytes, reads the display
 * profile and rebuilds four transforms, one per direction and sample depth. The display
 * conversions pick one of those by image depth and run it in place over the rows, while
 * convertBetweenProfiles builds a transform of its own for a single call and needs no manager. A
 * mutex-guarded override can replace the display profile, and a manager sees a change to it at its
 * next setProfile.
 */
#include "dunmarrow_std_core/graphics/DMColorManager.h"

#include "dunmarrow_std_core/data/Base64.h"
#include "dunmarrow_std_core/graphics/IntImage.h"
#include "platform/DisplayProfile.h"
#include "platform/Parallel.h"

#include <cstring>
#include <limits>
#include <mutex>

namespace {

// Guards the two variables below. The flag is separate from the bytes because an active override
// with no bytes is a meaningful state: it stands for a display without a profile.
std::mutex overrideMutex;
bool overrideActive = false;
std::vector<uint8_t> overrideBytes;

std::vector<uint8_t> decodeProfile(const char* text)
{
    std::vector<uint8_t> bytes;
    base64Decode(std::string(text), bytes);
    return bytes;
}

// Returns null for empty or oversized input. A non-null handle belongs to the caller, who must
// close it with cmsCloseProfile.
cmsHPROFILE openProfile(const std::vector<uint8_t>& bytes)
{
    // cmsOpenProfileFromMem takes a 32-bit count.
    if (bytes.empty() || bytes.size() > std::numeric_limits<cmsUInt32Number>::max())
        return nullptr;
    return cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
}

} // namespace

std::vector<uint8_t> builtInSrgbProfile()
{
    return decodeProfile(kBuiltInSrgbBase64);
}

std::vector<uint8_t> builtInAdobeRgbProfile()
{
    return decodeProfile(kBuiltInAdobeRgbBase64);
}

std::vector<uint8_t> builtInProfile(int kind)
{
    switch (kind) {
    case DMColorManager::ProfileDisplay: return displayProfileBytes();
    case DMColorManager::ProfileSrgb: return builtInSrgbProfile();
    case DMColorManager::ProfileAdobeRgb: return builtInAdobeRgbProfile();
    case DMColorManager::ProfileRec709: return decodeProfile(kBuiltInRec709Base64);
    default: return {};
    }
}

// An active override is returned as it is, even when empty, so the sRGB fallback applies just to
// an empty answer from the platform. The inner scope releases the lock before the platform is
// queried.
std::vector<uint8_t> displayProfileBytes()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (overrideActive)
            return overrideBytes;
    }
    std::vector<uint8_t> bytes = platform::displayIccProfile();
    if (bytes.empty())
        bytes = builtInSrgbProfile();
    return bytes;
}

void overrideDisplayProfileForTesting(std::optional<std::vector<uint8_t>> bytes)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideActive = bytes.has_value();
    overrideBytes = bytes ? std::move(*bytes) : std::vector<uint8_t>();
}

const char* profileKindName(int kind)
{
    switch (kind) {
    case DMColorManager::ProfileNone: return "None";
    case DMColorManager::ProfileCustom: return "Custom";
    case DMColorManager::ProfileDisplay: return "Display";
    case DMColorManager::ProfileSrgb: return "sRGB";
    case DMColorManager::ProfileAdobeRgb: return "Adobe RGB";
    case DMColorManager::ProfileRec709: return "Rec. 709";
    default: return "";
    }
}

// Custom without bytes takes the second branch, where builtInProfile has nothing for that kind, so
// the manager ends up Custom, with an empty profile and not valid.
DMColorManager::DMColorManager(int kind, const std::vector<uint8_t>* iccBytes)
{
    if (kind == ProfileCustom && iccBytes)
        setProfile(kind, *iccBytes);
    else
        setProfile(kind, builtInProfile(kind));
}

DMColorManager::DMColorManager(const char* iccData, size_t length)
{
    // A null pointer or zero length leaves this empty, and setProfile then stops before building
    // transforms.
    std::vector<uint8_t> bytes;
    if (iccData && length > 0)
        bytes.assign(reinterpret_cast<const uint8_t*>(iccData),
                     reinterpret_cast<const uint8_t*>(iccData) + length);
    setProfile(ProfileCustom, bytes);
}

DMColorManager::~DMColorManager()
{
    deleteTransforms();
}

void DMColorManager::deleteTransforms()
{
    // Walks the addresses of the members, not their values, so each handle is nulled once deleted.
    // That makes repeated calls harmless, such as the destructor running after a failed
    // setProfile.
    for (cmsHTRANSFORM* t : {&profileToDisplay8, &displayToProfile8, &profileToDisplay16,
                             &displayToProfile16}) {
        if (*t)
            cmsDeleteTransform(*t);
        *t = nullptr;
    }
    valid = false;
}

void DMColorManager::setProfile(int newKind, const std::vector<uint8_t>& iccBytes)
{
    kind = newKind;
    // A caller may pass this manager's own profile, for example to rebuild against a changed
    // display; the copy is then skipped.
    if (&iccBytes != &profile)
        profile = iccBytes;
    displayProfile = displayProfileBytes();

    // Whatever happens below, the old transforms belong to the old profile: keeping them
    // would convert with colours the manager no longer stands for.
    deleteTransforms();
    // The Display kind stops here even with good bytes, since its pixels are already in display
    // space. It keeps its profile bytes but stays not valid.
    if (displayProfile.empty() || profile.empty() || kind == ProfileDisplay)
        return;

    cmsHPROFILE source = openProfile(profile);
    // Opened after the source succeeds, so a bad source leaves no display handle to close.
    cmsHPROFILE display = source ? openProfile(displayProfile) : nullptr;
    if (source && display) {
        profileToDisplay8 = cmsCreateTransform(source, TYPE_RGB_8, display, TYPE_RGB_8,
                                               INTENT_PERCEPTUAL, 0);
        displayToProfile8 = cmsCreateTransform(display, TYPE_RGB_8, source, TYPE_RGB_8,
                                               INTENT_PERCEPTUAL, 0);
        profileToDisplay16 = cmsCreateTransform(source, TYPE_RGB_16, display, TYPE_RGB_16,
                                                INTENT_PERCEPTUAL, 0);
        displayToProfile16 = cmsCreateTransform(display, TYPE_RGB_16, source, TYPE_RGB_16,
                                                INTENT_PERCEPTUAL, 0);
    }
    // The finished transforms do not need the profile handles, so both are closed here whether or
    // not the transforms were built.
    if (display)
        cmsCloseProfile(display);
    if (source)
        cmsCloseProfile(source);

    // All or nothing: if three of the four were built, those three are deleted again, so valid
    // never stands beside a missing transform.
    if (profileToDisplay8 && displayToProfile8 && profileToDisplay16 && displayToProfile16)
        valid = true;
    else
        deleteTransforms();
}

// None and Custom have no built-in bytes, so switching to either clears the stored profile and
// leaves the manager not valid.
void DMColorManager::setKind(int newKind)
{
    setProfile(newKind, builtInProfile(newKind));
}

bool DMColorManager::matches(int otherKind, const std::vector<uint8_t>* iccBytes) const
{
    if (otherKind != kind)
        return false;
    // Null bytes match just a manager whose own profile is empty.
    if (!iccBytes && !profile.empty())
        return false;
    // Bytes passed for a kind other than Custom are not compared; the equal kind decides.
    if (kind != ProfileCustom || !iccBytes)
        return true;
    // The size test comes first so that memcmp never reads past the shorter buffer.
    return iccBytes->size() == profile.size()
           && std::memcmp(iccBytes->data(), profile.data(), profile.size()) == 0;
}

namespace {

// Runs an RGB transform over every row of an 8- or 16-bit RGB(A) image, in parallel rows;
// samples after the first three (alpha) stay as they are.
void transformRows(IntImage& image, cmsHTRANSFORM transform, size_t sampleBytes)
{
    const int components = image.componentCount;
    // Grey has no three samples per pixel to hand to an RGB transform.
    if (!transform || !image.data || components < 3 || image.width <= 0 || image.height <= 0)
        return;
    const int width = image.width;
    // Rows lie back to back without padding. A 16-bit RGBA row of 100 pixels takes 100 * 4 * 2 =
    // 800 bytes; the pixel step below is then 8 bytes, of which the transform rewrites the first
    // 6.
    const size_t rowBytes = size_t(width) * size_t(components) * sampleBytes;
    uint8_t* base = static_cast<uint8_t*>(static_cast<void*>(image.data));
    auto row = [&](int r) {
        uint8_t* p = base + size_t(r) * rowBytes;
        if (components == 3) {
            cmsDoTransform(transform, p, p, cmsUInt32Number(width));
            return;
        }
        // One pixel per call so the samples after the first three (alpha) stay as they are.
        const size_t step = size_t(components) * sampleBytes;
        for (int x = 0; x < width; ++x, p += step)
            cmsDoTransform(transform, p, p, 1);
    };
    if (image.height == 1)
        row(0);
    else
        platform::parallelFor(0, image.height, row);
}

void convertIntImage(IntImage& image, const DMColorManager& manager, bool toDisplay)
{
    // The kind is tested apart from valid because setProfile builds transforms for None too when
    // it is handed usable bytes.
    if (manager.kind == DMColorManager::ProfileNone || manager.kind == DMColorManager::ProfileDisplay)
        return;
    cmsHTRANSFORM transform = nullptr;
    size_t sampleBytes = 0;
    if (image.depth == IntImage::Depth8) {
        transform = toDisplay ? manager.profileToDisplay8 : manager.displayToProfile8;
        sampleBytes = 1;
    } else if (image.depth == IntImage::Depth16) {
        transform = toDisplay ? manager.profileToDisplay16 : manager.displayToProfile16;
        sampleBytes = 2;
    } else {
        return;
    }
    if (!manager.valid)
        return;
    transformRows(image, transform, sampleBytes);
}

} // namespace

void convertToDisplayProfile(IntImage& image, const DMColorManager& manager)
{
    convertIntImage(image, manager, true);
}

void convertFromDisplayProfile(IntImage& image, const DMColorManager& manager)
{
    convertIntImage(image, manager, false);
}

// True means that the transform was built and handed to transformRows, which still leaves an image
// with fewer than three components unchanged.
bool convertBetweenProfiles(IntImage& image, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to)
{
    if (image.depth != IntImage::Depth8 && image.depth != IntImage::Depth16)
        return false;
    cmsHPROFILE source = openProfile(from);
    cmsHPROFILE target = source ? openProfile(to) : nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (source && target) {
        // Must agree with the sample size passed to transformRows below, 1 byte for TYPE_RGB_8 and
        // 2 for TYPE_RGB_16, or the rows would be stepped through wrongly.
        const cmsUInt32Number format = image.depth == IntImage::Depth8 ? TYPE_RGB_8 : TYPE_RGB_16;
        transform = cmsCreateTransform(source, format, target, format, INTENT_PERCEPTUAL, 0);
    }
    if (target)
        cmsCloseProfile(target);
    if (source)
        cmsCloseProfile(source);
    if (!transform)
        return false;
    transformRows(image, transform, image.depth == IntImage::Depth8 ? 1 : 2);
    cmsDeleteTransform(transform);
    return true;
}
