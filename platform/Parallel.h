#pragma once
// The parallel-for of the pixel loops: an index range split over the hardware
// threads with automatic partitioning, serial when the machine has one thread.

#include <type_traits>
#include <utility>

namespace platform {

// Number of hardware threads the machine reports (at least 1).
int hardwareConcurrency();

// Runs body(i) for every i in [first, last). Order is unspecified; each index runs once.
// Runs inline on the calling thread when the range holds one index or the machine
// reports a single hardware thread.
void parallelForRaw(int first, int last, void (*call)(void* ctx, int index), void* ctx);

template <typename Body>
void parallelFor(int first, int last, Body&& body)
{
    using B = std::remove_reference_t<Body>;
    parallelForRaw(first, last,
                   [](void* ctx, int i) { (*static_cast<B*>(ctx))(i); },
                   const_cast<void*>(static_cast<const void*>(&body)));
}

// Tests only: forces every parallelFor onto the calling thread when true.
void setForceSerial(bool serial);
// Whether setForceSerial holds the loops serial now (splits of their own follow it).
bool serialForced();

} // namespace platform

using platform::parallelFor;
