// JPEG through libjpeg-turbo. Library errors come back through longjmp; every object with
// a destructor lives in the caller's frame, before setjmp, so none is skipped. A file whose
// data ends before its picture's last row (cut, or cut with an end marker after it) is an
// error here, not the grey rows libjpeg would invent; damage that libjpeg recovers from
// inside the data (a broken restart marker, a flipped byte) leaves the file readable, as
// in the usual image tools. A progressive file may hold only so many scans.

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/ImageCodecs.h"

namespace platform {
namespace codecs {

namespace {

// Real encoders write about ten scans; each scan costs a pass over every block of the
// components it holds, so a file of thousands of tiny scans would take many seconds to
// decode, and so would a few hundred over a huge picture. The passes together may cover
// as many blocks as a standard progression over the largest picture decoded (fourteen
// passes of one component in 16384 x 16384 at full colour resolution take 59 million).
constexpr int kMaxScans = 200;
constexpr uint64_t kMaxScanBlocks = uint64_t(1) << 26;

// What the scans read so far ask of the decoder.
struct ScanWork {
    jpeg_progress_mgr base;
    int countedScan = 0; // the last scan whose blocks are counted
    uint64_t blocks = 0;
};

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool sourceEnded = false; // the file's bytes ran out and libjpeg made up an end marker
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Whether the scan being read has rows of blocks left after the one it is in.
bool rowsLeft(j_decompress_ptr cinfo)
{
    return cinfo->input_iMCU_row + 1 < cinfo->total_iMCU_rows;
}

// Whether libjpeg reads on in the scan after its data stopped at the marker: at a restart
// marker, and at a code that is no marker at all when the scan has restart markers to
// look for. A refinement scan of a progressive file may also stop at the next scan's
// header: the earlier scans already hold its picture, and a flipped byte can throw the
// runs of empty blocks in such a scan far out of step.
bool scanGoesOn(j_decompress_ptr cinfo, int marker)
{
    if (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)
        return true;
    if (marker < 0xC0) // below the first marker code in use
        return cinfo->restart_interval > 0;
    return marker != JPEG_EOI && cinfo->progressive_mode && cinfo->Ss > 0;
}

// The warnings that can say the compressed data ended before the picture did: the file
// ran out (libjpeg then makes up an end marker), a marker came where data should be, or a
// restart marker was not where it should be. Unless the scan goes on after the marker, its
// data is over there: before the scan's last row that is a cut or empty file. Within the
// last row it is the same damage at the end of the picture (a flipped byte puts libjpeg
// out of step for a while), unless the file itself ran out where bits were still wanted.
void emitMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning; only decompressors raise these.
    if (level != -1 || !cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
        err->sourceEnded = true;
        if (rowsLeft(d))
            errorExit(cinfo);
        break;
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
        if (err->sourceEnded || (!scanGoesOn(d, d->unread_marker) && rowsLeft(d)))
            errorExit(cinfo);
        break;
    default:
        break;
    }
}

// Whether the marker code starts a frame (the picture's size and components).
bool isFrameMarker(uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The scans of the file and the blocks they pass over, read from its markers before
// libjpeg sees it: a file beyond the limits is refused before libjpeg sets aside the
// coefficients of the whole picture (half a gigabyte for 16384 x 16384 grey) and reads
// its first scans. What cannot be read this way is left to libjpeg, whose progress
// callback counts the same as it reads.
struct ScanCount {
    int scans = 0;
    uint64_t blocks = 0;
};

ScanCount countScans(const uint8_t* data, size_t size)
{
    ScanCount count;
    struct Component {
        int id, h, v;
    };
    Component components[MAX_COMPONENTS] = {};
    int componentCount = 0, hMax = 1, vMax = 1;
    uint64_t width = 0, height = 0;
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) // the start-of-image marker
        return count;
    size_t at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xFF) { // junk before a marker, which libjpeg skips too
            ++at;
            continue;
        }
        const uint8_t code = data[at + 1];
        if (code == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (code == JPEG_EOI)
            break;
        if (code == 0x01 || (code >= JPEG_RST0 && code <= JPEG_RST0 + 7)) {
            at += 2;
            continue;
        }
        if (at + 4 > size)
            return count;
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2)
            return count;
        const uint8_t* segment = data + at + 4;
        const size_t n = length - 2;
        at += 2 + length;
        if (isFrameMarker(code) && n >= 6) {
            height = uint64_t(segment[1]) << 8 | segment[2];
            width = uint64_t(segment[3]) << 8 | segment[4];
            componentCount = std::min<int>(segment[5], MAX_COMPONENTS);
            if (n < 6 + size_t(componentCount) * 3)
                return count;
            for (int i = 0; i < componentCount; ++i) {
                const uint8_t* c = segment + 6 + i * 3;
                components[i] = {c[0], std::max(1, c[1] >> 4), std::max(1, c[1] & 15)};
                hMax = std::max(hMax, components[i].h);
                vMax = std::max(vMax, components[i].v);
            }
        } else if (code == 0xDA && n >= 1) {
            ++count.scans;
            const size_t inScan = std::min<size_t>(segment[0], (n - 1) / 2);
            for (size_t i = 0; i < inScan; ++i)
                for (int k = 0; k < componentCount; ++k)
                    if (components[k].id == segment[1 + i * 2]) {
                        const uint64_t w = (width * uint64_t(components[k].h) + uint64_t(hMax) - 1) / uint64_t(hMax);
                        const uint64_t h = (height * uint64_t(components[k].v) + uint64_t(vMax) - 1) / uint64_t(vMax);
                        count.blocks += ((w + 7) / 8) * ((h + 7) / 8);
                    }
            // The scan's data runs to the next marker other than a restart marker.
            while (at + 1 < size) {
                const void* ff = std::memchr(data + at, 0xFF, size - at - 1);
                if (!ff)
                    return count;
                at = size_t(static_cast<const uint8_t*>(ff) - data);
                const uint8_t next = data[at + 1];
                if (next != 0 && next != 0xFF && !(next >= JPEG_RST0 && next <= JPEG_RST0 + 7))
                    break;
                at += next == 0xFF ? 1 : 2;
            }
        }
    }
    return count;
}

// Called by libjpeg while it reads the scans in, once at the start of each and between
// its rows of blocks: a scan past the limits is refused before its data is read.
void limitScans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* work = reinterpret_cast<ScanWork*>(cinfo->progress);
    if (d->input_scan_number > kMaxScans)
        errorExit(cinfo);
    if (d->input_scan_number == work->countedScan)
        return;
    work->countedScan = d->input_scan_number;
    for (int i = 0; i < d->comps_in_scan; ++i)
        work->blocks += uint64_t(d->cur_comp_info[i]->width_in_blocks) * d->cur_comp_info[i]->height_in_blocks;
    if (work->blocks > kMaxScanBlocks)
        errorExit(cinfo);
}

void silentOutput(j_common_ptr) {}

void setUpErrors(ErrorManager& err)
{
    jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    err.base.emit_message = emitMessage;
    err.base.output_message = silentOutput;
}

// The ICC profile's APP2 segments as libjpeg reads the file's markers. A profile is
// numbered in segments of one count, each present once; the first segment that breaks
// that (a second "chunk 1 of 2", say) means the file has no usable profile, and nothing
// more is kept, so what is held never exceeds the 255 segments a profile can take. (Saved
// whole, a file of thousands of unfinished segments kept every one of them.)
struct IccSegments {
    std::vector<std::vector<uint8_t>> chunks; // by sequence number, from 1
    std::vector<bool> present;
    bool broken = false;
    bool outOfMemory = false;
};

// n bytes of the marker being read into out (or passed over when out is null).
void markerBytes(j_decompress_ptr cinfo, uint8_t* out, size_t n)
{
    jpeg_source_mgr* src = cinfo->src;
    while (n > 0) {
        if (src->bytes_in_buffer == 0)
            (*src->fill_input_buffer)(cinfo); // at the end it jumps out through the error manager
        const size_t part = std::min(n, src->bytes_in_buffer);
        if (out) {
            std::memcpy(out, src->next_input_byte, part);
            out += part;
        }
        src->next_input_byte += part;
        src->bytes_in_buffer -= part;
        n -= part;
    }
}

boolean readIccSegment(j_decompress_ptr cinfo)
{
    auto* icc = static_cast<IccSegments*>(cinfo->client_data);
    uint8_t head[2];
    markerBytes(cinfo, head, 2);
    size_t length = size_t(head[0]) << 8 | head[1];
    length = length < 2 ? 0 : length - 2;
    uint8_t id[14];
    if (icc->broken || length < sizeof id) {
        markerBytes(cinfo, nullptr, length);
        return TRUE;
    }
    markerBytes(cinfo, id, sizeof id);
    length -= sizeof id;
    if (std::memcmp(id, "ICC_PROFILE", 12) != 0) { // with its NUL
        markerBytes(cinfo, nullptr, length);
        return TRUE;
    }
    const size_t seq = id[12], count = id[13];
    if (count == 0 || seq == 0 || seq > count || (!icc->chunks.empty() && icc->chunks.size() != count) ||
        (!icc->present.empty() && icc->present[seq - 1])) {
        icc->broken = true;
        std::vector<std::vector<uint8_t>>().swap(icc->chunks);
        markerBytes(cinfo, nullptr, length);
        return TRUE;
    }
    try {
        icc->chunks.resize(count);
        icc->present.resize(count);
        icc->chunks[seq - 1].resize(length);
    } catch (const std::bad_alloc&) {
        icc->outOfMemory = true;
    }
    if (icc->outOfMemory)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    icc->present[seq - 1] = true;
    markerBytes(cinfo, icc->chunks[seq - 1].data(), length);
    return TRUE;
}

// The profile the segments make, when each of them came and it is not empty.
bool assembleIcc(const IccSegments& icc, std::vector<uint8_t>& profile)
{
    if (icc.broken || icc.chunks.empty())
        return false;
    size_t total = 0;
    for (size_t i = 0; i < icc.chunks.size(); ++i) {
        if (!icc.present[i])
            return false;
        total += icc.chunks[i].size();
    }
    if (total == 0)
        return false;
    profile.clear();
    profile.reserve(total);
    for (const std::vector<uint8_t>& chunk : icc.chunks)
        profile.insert(profile.end(), chunk.begin(), chunk.end());
    return true;
}

// Decoded rows as RGB bytes (CMYK converted) into 16-bit RGBA.
void expandRow(const uint8_t* in, int components, bool cmyk, int width, uint16_t* out)
{
    for (int x = 0; x < width; ++x, out += 4) {
        if (cmyk) {
            // Adobe writes inverted CMYK: each sample is already 255 - ink.
            const int k = in[3];
            out[0] = uint16_t((in[0] * k / 255) * 257);
            out[1] = uint16_t((in[1] * k / 255) * 257);
            out[2] = uint16_t((in[2] * k / 255) * 257);
            in += 4;
        } else if (components == 1) {
            out[0] = out[1] = out[2] = uint16_t(in[0] * 257);
            in += 1;
        } else {
            out[0] = uint16_t(in[0] * 257);
            out[1] = uint16_t(in[1] * 257);
            out[2] = uint16_t(in[2] * 257);
            in += 3;
        }
        out[3] = 65535;
    }
}

// A decoded CMYK row as RGB bytes, the values expandRow gives divided by 257.
void narrowCmykRow(const uint8_t* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = in[3];
        out[0] = uint8_t(in[0] * k / 255);
        out[1] = uint8_t(in[1] * k / 255);
        out[2] = uint8_t(in[2] * k / 255);
    }
}

// The destination of the encoder: a growing byte vector.
struct VectorDestination {
    jpeg_destination_mgr base;
    std::vector<uint8_t>* file;
};

void initDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    d->file->resize(1 << 16);
    d->base.next_output_byte = d->file->data();
    d->base.free_in_buffer = d->file->size();
}

boolean emptyBuffer(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const size_t used = d->file->size();
    try {
        d->file->resize(used * 2);
    } catch (...) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    d->base.next_output_byte = d->file->data() + used;
    d->base.free_in_buffer = d->file->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
    d->file->resize(d->file->size() - d->base.free_in_buffer);
}

} // namespace

DecodeStatus decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, bool eightBits)
{
    const ScanCount scans = countScans(data, size);
    if (scans.scans > kMaxScans || scans.blocks > kMaxScanBlocks)
        return DecodeStatus::Failed;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ScanWork progress;
    IccSegments icc;
    cinfo.err = &err.base;
    setUpErrors(err);
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeStatus::Failed;
    }
    progress.base.progress_monitor = limitScans;
    cinfo.progress = &progress.base;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    cinfo.client_data = &icc;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, readIccSegment);
    jpeg_read_header(&cinfo, TRUE);

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Into 8-bit RGB libjpeg repeats the grey itself.
    cinfo.out_color_space = cmyk ? JCS_CMYK : grey && !eightBits ? JCS_GRAYSCALE : JCS_RGB;
    image.sourceFormat = cmyk ? SourcePixelFormat::Other : grey ? SourcePixelFormat::Gray : SourcePixelFormat::Rgb24;

    const DecodeStatus sized = eightBits ? allocateRgb(image, cinfo.image_width, cinfo.image_height)
                                         : allocateRgba(image, cinfo.image_width, cinfo.image_height);
    if (sized != DecodeStatus::Ok) {
        jpeg_destroy_decompress(&cinfo);
        return sized;
    }
    // The segments live before the jump point, so no jump can leave them behind.
    bool assembled = true;
    try {
        assembleIcc(icc, image.iccProfile);
    } catch (const std::bad_alloc&) {
        assembled = false;
    }
    if (!assembled)
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    std::vector<std::vector<uint8_t>>().swap(icc.chunks);

    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    const int components = cinfo.output_components;
    // From libjpeg's own pool: a failure jumps back and the row goes with the decompressor.
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(width * components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (eightBits) {
            // RGB rows straight into the picture; CMYK ones through the row.
            uint8_t* out = image.rgb.get() + size_t(y) * size_t(width) * 3;
            JSAMPROW direct[1] = {cmyk ? rows[0] : out};
            if (jpeg_read_scanlines(&cinfo, direct, 1) != 1)
                ERREXIT(&cinfo, JERR_INPUT_EOF);
            if (cmyk)
                narrowCmykRow(rows[0], width, out);
            continue;
        }
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            ERREXIT(&cinfo, JERR_INPUT_EOF);
        expandRow(rows[0], components, cmyk, width, image.rgba.get() + size_t(y) * size_t(width) * 4);
    }
    // The picture is whole: what follows its data (the end marker, or the junk a damaged
    // file may hold there) is not read.
    jpeg_destroy_decompress(&cinfo);
    return DecodeStatus::Ok;
}

// An ICC profile travels in APP2 markers of at most 65519 profile bytes each, numbered in
// one byte: 255 markers are all a JPEG can hold, and a longer profile would be written
// with wrapped numbers that no reader can put together again.
constexpr size_t kMaxJpegIccBytes = size_t(255) * 65519;

bool encodeJpeg(const EncodeRequest& r, std::vector<uint8_t>& file)
{
    // Refused whole rather than saved without its colours' meaning or as a broken file.
    if (r.iccProfile.size() > kMaxJpegIccBytes) {
        file.clear();
        errno = EFBIG;
        return false;
    }
    jpeg_compress_struct cinfo;
    ErrorManager err;
    VectorDestination dest;
    std::vector<uint8_t> row;
    cinfo.err = &err.base;
    setUpErrors(err);
    jpeg_create_compress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        file.clear();
        return false;
    }
    dest.base.init_destination = initDestination;
    dest.base.empty_output_buffer = emptyBuffer;
    dest.base.term_destination = termDestination;
    dest.file = &file;
    cinfo.dest = &dest.base;

    cinfo.image_width = JDIMENSION(r.width);
    cinfo.image_height = JDIMENSION(r.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    const float q = r.quality < 0.0f ? 0.0f : r.quality > 1.0f ? 1.0f : r.quality;
    jpeg_set_quality(&cinfo, int(q * 100.0f + 0.5f), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!r.iccProfile.empty())
        jpeg_write_icc_profile(&cinfo, r.iccProfile.data(), unsigned(r.iccProfile.size()));

    // 8-bit RGB rows go in as they are; anything else is narrowed to RGB bytes first.
    const bool direct = r.bits == 8 && r.channels == 3;
    if (!direct)
        row.resize(size_t(r.width) * 3);
    JSAMPROW rows[1];
    for (int y = 0; y < r.height; ++y) {
        const size_t first = size_t(y) * size_t(r.width) * size_t(r.channels);
        if (direct) {
            rows[0] = const_cast<JSAMPLE*>(static_cast<const uint8_t*>(r.pixels) + first);
        } else {
            for (int x = 0; x < r.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = first + size_t(x) * size_t(r.channels) + size_t(k);
                    row[size_t(x) * 3 + size_t(k)] = r.bits == 16
                                                         ? uint8_t(static_cast<const uint16_t*>(r.pixels)[i] >> 8)
                                                         : static_cast<const uint8_t*>(r.pixels)[i];
                }
            rows[0] = row.data();
        }
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace codecs
} // namespace platform
