#pragma once
// The ICC profile of the primary display as the windowing system publishes it.

#include <cstdint>
#include <vector>

namespace platform {

// ICC bytes of the primary display: the _ICC_PROFILE property of the X11 root window
// of the default screen, or empty when there is no display or no such property.
// Read once per process and cached; safe to call from any thread.
std::vector<uint8_t> displayIccProfile();

// The same read, uncached, from the named X display (null: the DISPLAY environment's).
std::vector<uint8_t> readX11IccProfile(const char* displayName);

} // namespace platform
