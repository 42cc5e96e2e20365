#pragma once
// SANITIZED_BUILD: 1 in the sanitizer builds (clang's feature test, GCC's macros, LUMIYO_TSAN
// for the thread tree), where everything runs several times slower; 0 elsewhere.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
#if !defined(SANITIZED_BUILD) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(LUMIYO_TSAN))
#define SANITIZED_BUILD 1
#endif
#ifndef SANITIZED_BUILD
#define SANITIZED_BUILD 0
#endif
