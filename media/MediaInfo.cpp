/*
 * Supplies the property names that drive metadata reading and writing, releases a record's loaded
 * properties, and shapes numbers and raw bytes into text. The name list fixes an order that other
 * code depends on: photoPropertyNames filters it, and values are then paired with names by
 * position. The text helpers take their string by value or build a new one, so the caller's own
 * text stays unchanged. Nothing mutable is shared here: the name table is constant, and the
 * functions otherwise work on their arguments alone.
 */
#include "media/MediaInfo.h"

#include <cstring>

// References or iterators into the list that were taken through this record must not be used
// afterwards: if this record is the last holder, the reset destroys the entries at once.
void freeMetadataList(MediaInfo& info)
{
    info.propertyList.reset();
}

// Adding, removing or moving a name shifts positions for code that matches values to names by
// index. Names starting with "System.Photo." also flow into photoPropertyNames, which inserts the
// orientation pair when it meets "System.Photo.MeteringModeText"; without that entry the pair
// would vanish there too.
std::vector<const char*> fullPropertyNameList()
{
    // Latitude and longitude list the numerator before the denominator: the loader's
    // GPS text reads them in this order.
    static const char* const kNames[] = {
        "System.Photo.Aperture",
        "System.Photo.ApertureDenominator",
        "System.Photo.ApertureNumerator",
        "System.Photo.Brightness",
        "System.Photo.BrightnessDenominator",
        "System.Photo.BrightnessNumerator",
        "System.Photo.CameraManufacturer",
        "System.Photo.CameraModel",
        "System.Photo.CameraSerialNumber",
        "System.Photo.Contrast",
        "System.Photo.ContrastText",
        "System.Photo.DateTaken",
        "System.Photo.DigitalZoom",
        "System.Photo.DigitalZoomDenominator",
        "System.Photo.DigitalZoomNumerator",
        "System.Photo.Event",
        "System.Photo.EXIFVersion",
        "System.Photo.ExposureBias",
        "System.Photo.ExposureBiasDenominator",
        "System.Photo.ExposureBiasNumerator",
        "System.Photo.ExposureIndex",
        "System.Photo.ExposureIndexDenominator",
        "System.Photo.ExposureIndexNumerator",
        "System.Photo.ExposureProgram",
        "System.Photo.ExposureProgramText",
        "System.Photo.ExposureTime",
        "System.Photo.ExposureTimeDenominator",
        "System.Photo.ExposureTimeNumerator",
        "System.Photo.Flash",
        "System.Photo.FlashEnergy",
        "System.Photo.FlashEnergyDenominator",
        "System.Photo.FlashEnergyNumerator",
        "System.Photo.FlashManufacturer",
        "System.Photo.FlashModel",
        "System.Photo.FlashText",
        "System.Photo.FNumber",
        "System.Photo.FNumberDenominator",
        "System.Photo.FNumberNumerator",
        "System.Photo.FocalLength",
        "System.Photo.FocalLengthDenominator",
        "System.Photo.FocalLengthInFilm",
        "System.Photo.FocalLengthNumerator",
        "System.Photo.FocalPlaneXResolution",
        "System.Photo.FocalPlaneXResolutionDenominator",
        "System.Photo.FocalPlaneXResolutionNumerator",
        "System.Photo.FocalPlaneYResolution",
        "System.Photo.FocalPlaneYResolutionDenominator",
        "System.Photo.FocalPlaneYResolutionNumerator",
        "System.Photo.GainControl",
        "System.Photo.GainControlDenominator",
        "System.Photo.GainControlNumerator",
        "System.Photo.GainControlText",
        "System.Photo.ISOSpeed",
        "System.Photo.LensManufacturer",
        "System.Photo.LensModel",
        "System.Photo.LightSource",
        "System.Photo.MakerNote",
        "System.Photo.MakerNoteOffset",
        "System.Photo.MaxAperture",
        "System.Photo.MaxApertureDenominator",
        "System.Photo.MaxApertureNumerator",
        "System.Photo.MeteringMode",
        "System.Photo.MeteringModeText",
        "System.Photo.PeopleNames",
        "System.Photo.PhotometricInterpretation",
        "System.Photo.PhotometricInterpretationText",
        "System.Photo.ProgramMode",
        "System.Photo.ProgramModeText",
        "System.Photo.RelatedSoundFile",
        "System.Photo.Saturation",
        "System.Photo.SaturationText",
        "System.Photo.Sharpness",
        "System.Photo.SharpnessText",
        "System.Photo.ShutterSpeed",
        "System.Photo.ShutterSpeedDenominator",
        "System.Photo.ShutterSpeedNumerator",
        "System.Photo.SubjectDistance",
        "System.Photo.SubjectDistanceDenominator",
        "System.Photo.SubjectDistanceNumerator",
        "System.Photo.TagViewAggregate",
        "System.Photo.TranscodedForSync",
        "System.Photo.WhiteBalance",
        "System.Photo.WhiteBalanceText",
        "System.GPS.Altitude",
        "System.GPS.AltitudeDenominator",
        "System.GPS.AltitudeNumerator",
        "System.GPS.AltitudeRef",
        "System.GPS.AreaInformation",
        "System.GPS.Date",
        "System.GPS.DestBearing",
        "System.GPS.DestBearingDenominator",
        "System.GPS.DestBearingNumerator",
        "System.GPS.DestBearingRef",
        "System.GPS.DestDistance",
        "System.GPS.DestDistanceDenominator",
        "System.GPS.DestDistanceNumerator",
        "System.GPS.DestDistanceRef",
        "System.GPS.DestLatitude",
        "System.GPS.DestLatitudeDenominator",
        "System.GPS.DestLatitudeNumerator",
        "System.GPS.DestLatitudeRef",
        "System.GPS.DestLongitude",
        "System.GPS.DestLongitudeDenominator",
        "System.GPS.DestLongitudeNumerator",
        "System.GPS.DestLongitudeRef",
        "System.GPS.Differential",
        "System.GPS.DOP",
        "System.GPS.DOPDenominator",
        "System.GPS.DOPNumerator",
        "System.GPS.ImgDirection",
        "System.GPS.ImgDirectionDenominator",
        "System.GPS.ImgDirectionNumerator",
        "System.GPS.ImgDirectionRef",
        "System.GPS.Latitude",
        "System.GPS.LatitudeDecimal",
        "System.GPS.LatitudeNumerator",
        "System.GPS.LatitudeDenominator",
        "System.GPS.LatitudeRef",
        "System.GPS.Longitude",
        "System.GPS.LongitudeDecimal",
        "System.GPS.LongitudeNumerator",
        "System.GPS.LongitudeDenominator",
        "System.GPS.LongitudeRef",
        "System.GPS.MapDatum",
        "System.GPS.MeasureMode",
        "System.GPS.ProcessingMethod",
        "System.GPS.Satellites",
        "System.GPS.Speed",
        "System.GPS.SpeedDenominator",
        "System.GPS.SpeedNumerator",
        "System.GPS.SpeedRef",
        "System.GPS.Status",
        "System.GPS.Track",
        "System.GPS.TrackDenominator",
        "System.GPS.TrackNumerator",
        "System.GPS.TrackRef",
        "System.GPS.VersionID",
    };
    // The vector is a fresh copy, but its pointers refer to string literals, which last for the
    // whole program, so they stay valid after the vector is gone.
    return std::vector<const char*>(std::begin(kNames), std::end(kNames));
}

DMString padWithZeros(DMString text, int width)
{
    // The sign test must come first: a negative width cast to size_t would become huge and ask for
    // an enormous insert. With width 2, "7" becomes "07" and "123" stays as it is, since nothing
    // is cut. Zeros go before the first character whatever it is, so "-5" at width 3 gives "0-5".
    if (width > 0 && text.size() < size_t(width))
        text.insert(size_t(0), size_t(width) - text.size(), '0');
    return text;
}

DMString numberText(double value)
{
    DMString text = DMString::formatNumber(value, false, 6);
    // Stripping is allowed only when there is a decimal point; otherwise the zeros of a whole
    // number would go too, turning "100" into "1".
    if (text.find('.') != std::string::npos) {
        // The loop halts at the point at the latest, so zeros of the integer part survive:
        // "100.000000" shrinks to "100." and the next step leaves "100". With "0.500000" it stops
        // at the 5, giving "0.5".
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

// A positive byteCount copies exactly that many bytes, including any NUL among them, so the caller
// must guarantee they are all readable: "abcdef" with 3 gives "abc".
std::string toUtf8(const char* text, int byteCount)
{
    // A null pointer gives an empty string whatever the count; constructing a std::string from
    // null is undefined.
    if (!text)
        return std::string();
    // A count of 0 does not mean empty text: it selects the NUL-terminated form, so a caller
    // holding a zero-length, unterminated buffer must not pass it here.
    return byteCount > 0 ? std::string(text, size_t(byteCount)) : std::string(text);
}
