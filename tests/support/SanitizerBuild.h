#pragma once
// Whether the test runs in an AddressSanitizer or ThreadSanitizer build: those reserve
// terabytes of shadow address space (no cap on it admits them) and run several times
// slower, so limits of address space, time or resident size are not checked there.

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

} // namespace testsupport
