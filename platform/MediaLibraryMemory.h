#pragma once
// The one bound on a single allocation inside FFmpeg, set for the whole process before
// the reader or the writer first calls into it.

#include <cstddef>

namespace platform {

// The largest block FFmpeg may allocate at once (its default is 2 GiB): enough for
// every buffer a real file or the video writer needs, far below what a damaged or
// hostile header can ask for (a RIFF INFO entry declaring 2 GiB is zero-filled whole
// before the read that would find it missing).
//  - one plane of a decoded frame: packed 16-bit RGB at DCI 8K (8192 x 4320 x 6 bytes)
//    is 212 MB, a 16-bit plane of planar video at the reader's 8192 x 8192 limit 134 MB;
//  - the demuxer's sample index of a long track: 24 bytes a packet, 11 million packets
//    (two and a half days of AAC at 48 kHz);
//  - the muxer's table of what it wrote, some 48 bytes a packet: more than a day of AAC
//    at 48 kHz, two days of pictures at 30 frames a second;
//  - the writer's 4:2:0 picture and packets are far smaller.
// The reader's own RGB buffer and frame image are not FFmpeg's and are not bound here.
constexpr size_t kMaxMediaLibraryAllocation = size_t(256) << 20;

// Sets the bound once; every caller after the first returns at once. Call before any
// other FFmpeg call of the caller's, so no FFmpeg allocation runs while it is set.
void limitMediaLibraryAllocations();

} // namespace platform
