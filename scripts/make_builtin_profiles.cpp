// Generates the built-in ICC profiles (sRGB, Adobe RGB (1998), ITU-R BT.709 reference
// display) from the published primaries, white points and transfer curves of their
// standards and prints them as base64 text in a C++ source file.
//
// Build and run from the repository root:
//   g++ -std=c++17 -O1 scripts/make_builtin_profiles.cpp -llcms2 -o /tmp/make_builtin_profiles
//   /tmp/make_builtin_profiles > dunmarrow_std_core/graphics/BuiltInProfilesData.cpp
//
// The profiles are ICC version 2 matrix/shaper display profiles (class 'mntr', RGB data,
// XYZ connection space), written by Little CMS: D50 media white with a Bradford 'chad'
// tag, colorants adapted to D50, and one TRC stored once and shared by the three
// channels. Version 2 has no parametric curves, so the piecewise sRGB and BT.709 curves
// are stored as 1024-entry tables; Adobe RGB is a pure gamma of 563/256. The header
// date is fixed so that a re-run gives the same bytes.

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ProfileRecipe {
    const char* symbol;       // name of the generated constant
    const char* description;  // 'desc' text
    cmsCIExyY white;
    cmsCIExyYTRIPLE primaries;
    int curve;                // 0 sRGB piecewise, 1 pure gamma 563/256, 2 BT.709 piecewise
};

// Encoded signal V (0..1) to linear light L (0..1).
double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Inverse of the BT.709 opto-electronic transfer function:
// V = 1.099 L^0.45 - 0.099 for L >= 0.018, V = 4.5 L below.
double bt709ToLinear(double v)
{
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
}

cmsToneCurve* buildCurve(int curve)
{
    if (curve == 1)
        return cmsBuildGamma(nullptr, 563.0 / 256.0);
    const int n = 1024;
    std::vector<cmsUInt16Number> table(n);
    for (int i = 0; i < n; ++i) {
        double v = double(i) / (n - 1);
        double l = curve == 0 ? srgbToLinear(v) : bt709ToLinear(v);
        double s = std::floor(l * 65535.0 + 0.5);
        table[i] = cmsUInt16Number(s < 0 ? 0 : s > 65535 ? 65535 : s);
    }
    return cmsBuildTabulatedToneCurve16(nullptr, n, table.data());
}

bool setText(cmsHPROFILE h, cmsTagSignature sig, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(h, sig, mlu);
    if (mlu)
        cmsMLUfree(mlu);
    return ok;
}

std::vector<uint8_t> makeProfile(const ProfileRecipe& r)
{
    std::vector<uint8_t> bytes;
    cmsToneCurve* trc = buildCurve(r.curve);
    cmsToneCurve* curves[3] = {trc, trc, trc};
    cmsHPROFILE h = cmsCreateRGBProfile(&r.white, &r.primaries, curves);
    cmsFreeToneCurve(trc);
    if (!h)
        return bytes;
    cmsSetProfileVersion(h, 2.1);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    // Store the curve once; green and blue refer to the red one.
    bool ok = cmsLinkTag(h, cmsSigGreenTRCTag, cmsSigRedTRCTag)
              && cmsLinkTag(h, cmsSigBlueTRCTag, cmsSigRedTRCTag);
    // Version 2 has no 'dmnd'/'dmdd' requirement; drop what lcms adds for version 4.
    cmsWriteTag(h, cmsSigDeviceMfgDescTag, nullptr);
    cmsWriteTag(h, cmsSigDeviceModelDescTag, nullptr);
    ok = ok && setText(h, cmsSigProfileDescriptionTag, r.description)
         && setText(h, cmsSigCopyrightTag, "No copyright, use freely");
    cmsUInt32Number size = 0;
    if (ok && cmsSaveProfileToMem(h, nullptr, &size) && size > 128) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(h, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(h);
    if (bytes.size() > 128) {
        // Header creation date (big-endian u16 year, month, day, hour, minute, second).
        const uint16_t date[6] = {2026, 12, 21, 0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            bytes[24 + 2 * i] = uint8_t(date[i] >> 8);
            bytes[25 + 2 * i] = uint8_t(date[i] & 0xff);
        }
        // Version 2 profiles carry no profile ID.
        for (int i = 84; i < 100; ++i)
            bytes[i] = 0;
    }
    return bytes;
}

std::string base64(const std::vector<uint8_t>& in)
{
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == in.size()) {
        uint32_t v = uint32_t(in[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

} // namespace

int main()
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const ProfileRecipe recipes[] = {
        {"kBuiltInSrgbBase64", "sRGB IEC61966-2.1", d65,
         {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, 0},
        {"kBuiltInAdobeRgbBase64", "Adobe RGB (1998) compatible", d65,
         {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 1},
        {"kBuiltInRec709Base64", "ITU-R BT.709 reference display", d65,
         {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, 2},
    };

    std::printf("// Generated by scripts/make_builtin_profiles.cpp; do not edit by hand.\n");
    std::printf("// Built-in ICC profiles as base64 text (no line breaks inside a text).\n\n");
    std::printf("#include \"dunmarrow_std_core/graphics/BuiltInProfiles.h\"\n");
    for (const ProfileRecipe& r : recipes) {
        std::vector<uint8_t> bytes = makeProfile(r);
        if (bytes.empty()) {
            std::fprintf(stderr, "could not build %s\n", r.symbol);
            return 1;
        }
        std::string text = base64(bytes);
        std::printf("\n// %s: %zu bytes, %zu base64 characters.\n", r.description, bytes.size(),
                    text.size());
        std::printf("const char* const %s =", r.symbol);
        for (size_t i = 0; i < text.size(); i += 76)
            std::printf("\n    \"%s\"", text.substr(i, 76).c_str());
        std::printf(";\n");
    }
    return 0;
}
