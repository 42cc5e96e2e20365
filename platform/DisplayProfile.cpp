#include "platform/DisplayProfile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>

namespace platform {

namespace {

// An ICC profile is at most a few megabytes; a larger property is not one.
constexpr long kMaxProfileBytes = 64L * 1024 * 1024;

} // namespace

std::vector<uint8_t> readX11IccProfile(const char* displayName)
{
    std::vector<uint8_t> bytes;
    // A private connection, used only here and closed at once, so no other Xlib user
    // of the process (Qt's own connection) is touched.
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return bytes;
    // The property name follows the X Color Management convention (ICC Profiles in X).
    Atom atom = XInternAtom(display, "_ICC_PROFILE", True);
    if (atom != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0,
                                        kMaxProfileBytes / 4, False, AnyPropertyType, &type,
                                        &format, &count, &remaining, &data);
        // Format 8 is the only layout a byte stream can have; a truncated read is no profile.
        if (status == Success && data && format == 8 && remaining == 0 && count > 0)
            bytes.assign(data, data + count);
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return bytes;
}

std::vector<uint8_t> displayIccProfile()
{
    static std::once_flag once;
    static std::vector<uint8_t> cached;
    std::call_once(once, [] { cached = readX11IccProfile(nullptr); });
    return cached;
}

} // namespace platform
