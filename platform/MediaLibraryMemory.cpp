/*
 * Caps FFmpeg's single allocations through one process-wide setting.
 */
#include "platform/MediaLibraryMemory.h"

#include <mutex>

extern "C" {
#include <libavutil/mem.h>
}

namespace platform {

void limitMediaLibraryAllocations()
{
    static std::once_flag once;
    // Callers racing the first one wait here until the cap holds.
    std::call_once(once, [] { av_max_alloc(kMaxMediaLibraryAllocation); });
}

} // namespace platform
