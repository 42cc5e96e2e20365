#pragma once
// Test helper: an 8-bit RGB transform between two profiles built with Little CMS directly,
// the reference the colour manager's results are compared with.

#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace testsupport {

// Runs an 8-bit transform between two profiles exactly as Little CMS builds it directly.
inline std::vector<uint8_t> directTransform8(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to,
                                             std::vector<uint8_t> rgb)
{
    cmsHPROFILE a = cmsOpenProfileFromMem(from.data(), cmsUInt32Number(from.size()));
    cmsHPROFILE b = cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size()));
    cmsHTRANSFORM t = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsDoTransform(t, rgb.data(), rgb.data(), cmsUInt32Number(rgb.size() / 3));
    cmsDeleteTransform(t);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return rgb;
}

} // namespace testsupport
