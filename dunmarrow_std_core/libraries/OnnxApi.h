#pragma once
// The ONNX Runtime function table every call of the model wrapper goes through, and the
// owners that release what the runtime hands out on every path, errors included.

#include <onnxruntime_c_api.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dunmarrow_std_core/libraries/DMOnnxModel.h"

namespace onnx_api {

// The table of API version 16, asked for once at program start; throws DMOnnxError when the
// installed runtime does not offer that version.
const OrtApi& api();

// Throws DMOnnxError with the status's message and code (and releases the status) when a
// call failed; a null status is success.
void check(OrtStatus* status);

// Throws DMOnnxError carrying the check's text when the condition does not hold.
void require(bool condition, const char* text);

// Fails the layout assertion for a value other than 0 or 1.
void requireLayout(ImageShape imageShape);

// Fails unless width x height x components is at most DMOnnxModel::kMaxImageSamples (all
// three at least 1), so that no image is sized from what a model file says without bound.
void requireSampleLimit(int64_t width, int64_t height, int64_t components);

struct ValueRelease { void operator()(OrtValue* p) const { api().ReleaseValue(p); } };
struct MemoryInfoRelease { void operator()(OrtMemoryInfo* p) const { api().ReleaseMemoryInfo(p); } };
struct AllocatorRelease { void operator()(OrtAllocator* p) const { api().ReleaseAllocator(p); } };
struct RunOptionsRelease { void operator()(OrtRunOptions* p) const { api().ReleaseRunOptions(p); } };
struct SessionOptionsRelease {
    void operator()(OrtSessionOptions* p) const { api().ReleaseSessionOptions(p); }
};
struct TypeShapeRelease {
    void operator()(OrtTensorTypeAndShapeInfo* p) const { api().ReleaseTensorTypeAndShapeInfo(p); }
};

using ValuePtr = std::unique_ptr<OrtValue, ValueRelease>;
using MemoryInfoPtr = std::unique_ptr<OrtMemoryInfo, MemoryInfoRelease>;
using AllocatorPtr = std::unique_ptr<OrtAllocator, AllocatorRelease>;
using RunOptionsPtr = std::unique_ptr<OrtRunOptions, RunOptionsRelease>;
using SessionOptionsPtr = std::unique_ptr<OrtSessionOptions, SessionOptionsRelease>;
using TypeShapePtr = std::unique_ptr<OrtTensorTypeAndShapeInfo, TypeShapeRelease>;

// A text the runtime allocated through an allocator, freed through the same one.
class AllocatedName {
public:
    explicit AllocatedName(OrtAllocator* allocator) : fAllocator(allocator) {}
    ~AllocatedName();
    AllocatedName(const AllocatedName&) = delete;
    AllocatedName& operator=(const AllocatedName&) = delete;
    char** out() { return &fName; }
    const char* get() const { return fName; }

private:
    OrtAllocator* fAllocator;
    char* fName = nullptr;
};

} // namespace onnx_api
