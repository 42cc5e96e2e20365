#include "dunmarrow_std_core/graphics/ImageBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include <emmintrin.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LUMIYO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIYO_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef LUMIYO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#include "media/FlexImageMetadata.h"
#include "platform/Parallel.h"

namespace {

std::atomic<ByteImageFileLoader> gByteImageFileLoader{nullptr};

// Sample count of a width x height x channels buffer; throws std::bad_alloc when it
// cannot be represented or exceeds the image limit, so no size wraps into a small buffer.
size_t checkedSampleCount(int width, int height, int channels, size_t limit)
{
    if (width <= 0 || height <= 0 || channels <= 0)
        return 0;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    const size_t c = size_t(channels);
    if (w > limit / h)
        throw std::bad_alloc();
    const size_t pixels = w * h;
    if (pixels > limit / c)
        throw std::bad_alloc();
    return pixels * c;
}

template <typename T>
T toSample(float v);

template <>
float toSample<float>(float v)
{
    return v;
}

// Truncation toward zero keeping the low 8 bits; NaN and values beyond the integer range
// have no defined conversion, so they are pinned first.
template <>
uint8_t toSample<uint8_t>(float v)
{
    if (!(v == v))
        return 0;
    const double d = std::max(-9.0e18, std::min(9.0e18, double(v)));
    return uint8_t(uint64_t(int64_t(d)) & 0xFFu);
}

// Large pixel buffers. Fresh memory from the system costs a page fault for every 4 KB the
// first time it is touched (70,000 for a 24 MP float image), so all threads make a large
// buffer's pages resident at once, each a stretch in one call, and a released one is held for a moment for the next image
// of the same byte size, whatever its sample type (a re-render's working copies while a
// slider moves, a queue's photos one after the other). What is held stays within one budget
// scaled to the machine's memory, and goes back to the system once no image has taken it
// for a moment, or at once when a document closes. Large buffers are mapped from the system
// and unmapped one by one, so what the pool lets go leaves the process there and then: the
// allocator keeps freed blocks that it did not map itself, and its mapping threshold grows
// with what it frees. (Under AddressSanitizer they come from the allocator instead, whose
// guard zones catch a row written past an image's end.)
constexpr size_t kLargeBufferBytes = size_t(4) << 20;
constexpr size_t kHeldBuffers = 8;
constexpr size_t kTouchChunkBytes = size_t(1) << 20;
constexpr size_t kPageBytes = 4096;

bool isLarge(size_t bytes) { return bytes >= kLargeBufferBytes; }

bool mayBeHeld(const void* data, size_t bytes)
{
    return isLarge(bytes) || reinterpret_cast<uintptr_t>(data) % kPageBytes == 0;
}

// What may be held at once unless a test set another budget: a sixteenth of the machine's
// memory, between 64 MB and 1 GiB (a 24 MP image's float working copy is 288 MB, the disc
// blurs' sums of one 576 MB).
size_t machineHoldBudget()
{
    static const size_t budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageBytes = ::sysconf(_SC_PAGE_SIZE);
        const size_t physical = pages > 0 && pageBytes > 0 ? size_t(pages) * size_t(pageBytes) : size_t(4) << 30;
        return std::clamp(physical / 16, size_t(64) << 20, size_t(1) << 30);
    }();
    return budget;
}

std::atomic<size_t> gHoldBudget{0}; // 0: the machine's

size_t holdBudget()
{
    const size_t set = gHoldBudget.load();
    return set ? set : machineHoldBudget();
}

void* mapBuffer(size_t bytes)
{
#ifdef LUMIYO_ADDRESS_SANITIZER
    return ::operator new(bytes, std::nothrow);
#else
    void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : data;
#endif
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Makes a stretch of a fresh buffer resident, zeroed, in one call rather than one page fault
// per 4 KB: the first touch of a 24 MP float image takes about 40% less time. The start is
// on a page. False when the system cannot (the pages then come with the first writes).
bool populate(void* data, size_t bytes)
{
#ifdef LUMIYO_ADDRESS_SANITIZER
    (void)data;
    (void)bytes;
    return false;
#else
    return ::madvise(data, bytes, MADV_POPULATE_WRITE) == 0;
#endif
}

void unmapBuffer(void* data, size_t bytes)
{
#ifdef LUMIYO_ADDRESS_SANITIZER
    (void)bytes;
    ::operator delete(data);
#else
    ::munmap(data, bytes);
#endif
}

class HeldBuffers {
public:
    using Clock = std::chrono::steady_clock;

    HeldBuffers() { blocks.reserve(kHeldBuffers); }

    // Never destroyed: images released while the program exits still find it, and its
    // thread may still wait on it. The blocks it holds stay reachable through it.
    static HeldBuffers& instance()
    {
        static HeldBuffers* held = [] {
            HeldBuffers* made = new HeldBuffers;
            // A child made by fork has no thread giving back idle blocks, and a lock held
            // by another thread of the parent would never be let go there.
            ::pthread_atfork([] { instance().lock.lock(); }, [] { instance().lock.unlock(); },
                             [] {
                                 instance().releasing = false;
                                 instance().lock.unlock();
                             });
            return made;
        }();
        return *held;
    }

    // A buffer of that many bytes: a held one of exactly that size (its contents left as
    // they were), else fresh memory, untouched and zero (fresh is then set). Throws
    // std::bad_alloc when the system has none.
    void* take(size_t bytes, bool& fresh)
    {
        fresh = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (size_t i = blocks.size(); i-- > 0;) {
                if (blocks[i].bytes != bytes)
                    continue;
                void* data = blocks[i].data;
                live[data] = bytes; // before the block leaves the list, in case this throws
                heldTotal -= bytes;
                blocks.erase(blocks.begin() + ptrdiff_t(i));
#ifdef LUMIYO_ADDRESS_SANITIZER
                ASAN_UNPOISON_MEMORY_REGION(data, bytes);
#endif
                return data;
            }
        }
        void* data = mapBuffer(bytes);
        if (!data) {
            // The held buffers may be what stands in the way.
            releaseAll();
            data = mapBuffer(bytes);
            if (!data)
                throw std::bad_alloc();
        }
        try {
            std::lock_guard<std::mutex> hold(lock);
            live[data] = bytes;
        } catch (...) {
            unmapBuffer(data, bytes);
            throw;
        }
#ifndef LUMIYO_ADDRESS_SANITIZER
        fresh = true; // the allocator's blocks may have been used before
#endif
        return data;
    }

    // Takes back a buffer that take gave (answering false, and doing nothing, for any other)
    // and holds it for a later take, giving back the oldest held ones to make room; gives
    // it back at once when it alone is more than may be held.
    bool give(void* data)
    {
        Dropped dropped;
        {
            std::lock_guard<std::mutex> hold(lock);
            const auto found = live.find(data);
            if (found == live.end())
                return false;
            const size_t bytes = found->second;
            live.erase(found);
            const size_t budget = holdBudget();
            if (bytes > budget || !startReleasing()) {
                dropped.add(Block{data, bytes, {}});
            } else {
                while (!blocks.empty() && (blocks.size() >= kHeldBuffers || heldTotal + bytes > budget)) {
                    dropped.add(blocks.front());
                    heldTotal -= blocks.front().bytes;
                    blocks.erase(blocks.begin());
                }
#ifdef LUMIYO_ADDRESS_SANITIZER
                // A held buffer is freed memory as far as its image is concerned.
                ASAN_POISON_MEMORY_REGION(data, bytes);
#endif
                blocks.push_back(Block{data, bytes, Clock::now()});
                heldTotal += bytes;
            }
        }
        unmapAll(dropped);
        return true;
    }

    // Gives every held buffer back to the system.
    void releaseAll()
    {
        Dropped dropped;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (const Block& b : blocks)
                dropped.add(b);
            blocks.clear();
            heldTotal = 0;
        }
        wake.notify_all();
        unmapAll(dropped);
    }

    size_t heldBytes()
    {
        std::lock_guard<std::mutex> hold(lock);
        return heldTotal;
    }

    void setIdleTime(std::chrono::milliseconds time)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            idle = time;
        }
        wake.notify_all();
    }

private:
    struct Block {
        void* data;
        size_t bytes;
        Clock::time_point heldSince;
    };

    // With the lock held: makes sure a thread gives back the blocks that stay idle, started
    // when the first block comes and ending when none is left, so an idle program is never
    // woken for it. False when no thread can be started (the caller then holds nothing).
    bool startReleasing()
    {
        if (releasing)
            return true;
        try {
            std::thread([this] { releaseIdleBlocks(); }).detach();
        } catch (const std::exception&) {
            return false;
        }
        releasing = true;
        return true;
    }

    // The thread's body: sleeps until the oldest block has been idle long enough, gives
    // back every block that has, and ends once nothing is held.
    void releaseIdleBlocks()
    {
        std::unique_lock<std::mutex> hold(lock);
        while (!blocks.empty()) {
            const Clock::time_point now = Clock::now();
            // Blocks are held oldest first, so the idle ones lead.
            size_t idleCount = 0;
            while (idleCount < blocks.size() && now - blocks[idleCount].heldSince >= idle)
                ++idleCount;
            if (idleCount == 0) {
                wake.wait_until(hold, blocks.front().heldSince + idle);
                continue;
            }
            Dropped dropped;
            for (size_t i = 0; i < idleCount; ++i) {
                dropped.add(blocks[i]);
                heldTotal -= blocks[i].bytes;
            }
            blocks.erase(blocks.begin(), blocks.begin() + ptrdiff_t(idleCount));
            hold.unlock();
            unmapAll(dropped);
            hold.lock();
        }
        releasing = false;
    }

    // Blocks leaving the pool, given back once the lock is let go. Never more than are held
    // and the one being given, so nothing is allocated: images give buffers back from their
    // destructors.
    struct Dropped {
        Block items[kHeldBuffers + 1];
        size_t count = 0;
        void add(const Block& b) { items[count++] = b; }
    };

    static void unmapAll(const Dropped& dropped)
    {
        for (size_t i = 0; i < dropped.count; ++i) {
            const Block& b = dropped.items[i];
#ifdef LUMIYO_ADDRESS_SANITIZER
            ASAN_UNPOISON_MEMORY_REGION(b.data, b.bytes);
#endif
            unmapBuffer(b.data, b.bytes);
        }
    }

    std::mutex lock;
    std::condition_variable wake;   // the pool was emptied, or the idle time changed
    std::vector<Block> blocks;      // held, oldest first
    size_t heldTotal = 0;           // bytes of the held blocks
    std::unordered_map<const void*, size_t> live; // buffers take gave out, with their sizes
    bool releasing = false;         // a thread is giving back idle blocks
    std::chrono::milliseconds idle{1500};
};

// Runs body(first, last) over [0, count) in pieces of 2^20 (bytes, or pixels), on all threads.
template <typename Body>
void overChunks(size_t count, Body&& body)
{
    const size_t chunks = (count + kTouchChunkBytes - 1) / kTouchChunkBytes;
    platform::parallelFor(0, int(chunks), [&](int c) {
        const size_t first = size_t(c) * kTouchChunkBytes;
        body(first, std::min(count, first + kTouchChunkBytes));
    });
}

// A copy larger than the processor's last cache is written past the cache (non-temporal
// stores): none of it would still be cached when it is read, and a store that first fetches
// the line it writes costs half as much memory traffic again as the copy itself.
constexpr size_t kStreamingCopyBytes = size_t(32) << 20;

void streamCopy(char* d, const char* s, size_t n)
{
    const size_t head = std::min(n, size_t((16 - reinterpret_cast<uintptr_t>(d) % 16) % 16));
    std::memcpy(d, s, head);
    d += head;
    s += head;
    n -= head;
    const size_t body = n & ~size_t(63);
    for (size_t i = 0; i < body; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
    // The stores are seen by other threads before the task is counted done.
    _mm_sfence();
    std::memcpy(d + body, s + body, n - body);
}

// Sets every byte of a large buffer to 0 on all threads. Fresh memory is zero already, so
// its pages are only made resident: a memset would write it a second time.
void zeroLarge(void* data, size_t bytes, bool fresh)
{
    char* d = static_cast<char*>(data);
    overChunks(bytes, [d, fresh](size_t first, size_t last) {
        if (!(fresh && populate(d + first, last - first)))
            std::memset(d + first, 0, last - first);
    });
}

// Gives the image (its old buffer already released) the size and a fresh owned buffer, none
// when any dimension is 0. A large buffer is a kept one or fresh memory; it is zeroed, as
// fresh memory from the system is, unless the caller is about to write every sample. True
// when the buffer is fresh memory that nothing has touched yet (the caller writing it then
// makes its pages resident first).
template <typename T>
bool storeNewBuffer(ImageBuffer<T>& image, int w, int h, int channels, size_t count, bool overwritten)
{
    image.width = w;
    image.height = h;
    image.fPixelWidth = channels;
    image.colorChannels = colorChannelsFor(channels);
    image.ownsData = true;
    if (count == 0)
        return false;
    const size_t bytes = count * sizeof(T);
    if (!isLarge(bytes)) {
        image.data = new T[count];
        return false;
    }
    bool fresh = false;
    image.data = static_cast<T*>(HeldBuffers::instance().take(bytes, fresh));
    if (!overwritten)
        zeroLarge(image.data, bytes, fresh);
    return fresh && overwritten;
}

} // namespace

size_t heldImageBufferBytes()
{
    return HeldBuffers::instance().heldBytes();
}

size_t imageBufferHoldBudget()
{
    return holdBudget();
}

void releaseHeldImageBuffers()
{
    HeldBuffers::instance().releaseAll();
}

void setImageBufferIdleRelease(std::chrono::milliseconds idle)
{
    HeldBuffers::instance().setIdleTime(idle);
}

void setImageBufferHoldBudget(size_t bytes)
{
    gHoldBudget.store(bytes);
}

void setByteImageFileLoader(ByteImageFileLoader loader)
{
    gByteImageFileLoader.store(loader);
}

ByteImageFileLoader byteImageFileLoader()
{
    return gByteImageFileLoader.load();
}

template <typename T>
ImageBuffer<T>::ImageBuffer() = default;

template <typename T>
ImageBuffer<T>::ImageBuffer(int w, int h, int channels)
{
    // A negative size cannot describe pixels: it gives an empty image rather than a
    // buffer whose size came from a wrapped product.
    if (w < 0 || h < 0 || channels < 0) {
        w = 0;
        h = 0;
        if (channels < 0)
            channels = 3;
    }
    allocate(w, h, channels);
}

template <typename T>
ImageBuffer<T>::ImageBuffer(const ImageBuffer& source)
{
    copyFrom(source, true);
}

template <typename T>
ImageBuffer<T>::~ImageBuffer()
{
    releaseBuffer();
    delete metadata;
    metadata = nullptr;
    width = 0;
    height = 0;
    ownsData = true;
}

template <typename T>
void ImageBuffer<T>::releaseBuffer()
{
    // Large buffers go back to the pool. The size only tells which may be one, so a buffer
    // that starts on a page, as every one the pool maps does, is offered to it too.
    if (ownsData && data && !(mayBeHeld(data, sampleCount() * sizeof(T)) && HeldBuffers::instance().give(data)))
        delete[] data;
    data = nullptr;
}

// Stores the size and makes a fresh owned buffer (none when any dimension is 0).
// The size is checked before anything is released, so a refused size leaves the image as it was.
template <typename T>
void ImageBuffer<T>::allocate(int w, int h, int channels)
{
    const size_t count = checkedSampleCount(w, h, channels, kMaxSamples);
    releaseBuffer();
    storeNewBuffer(*this, w, h, channels, count, false);
}

template <typename T>
size_t ImageBuffer<T>::sampleCount() const
{
    if (width <= 0 || height <= 0 || fPixelWidth <= 0)
        return 0;
    return size_t(width) * size_t(height) * size_t(fPixelWidth);
}

template <typename T>
void ImageBuffer<T>::resize(int w, int h, int channels)
{
    if (channels == -1)
        channels = fPixelWidth;
    if (fPixelWidth <= 0) {
        fPixelWidth = 3;
        colorChannels = colorChannelsFor(fPixelWidth);
    }
    if (w < 0 || h < 0 || channels < 0) {
        releaseBuffer();
        ownsData = true;
        width = 0;
        height = 0;
        return;
    }
    if (w == width && h == height && channels == fPixelWidth && (data || sampleCount() == 0))
        return;
    allocate(w, h, channels);
    if (channels == 4 && data) {
        const size_t pixels = size_t(w) * size_t(h);
        T* d = data;
        auto opaque = [d](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                d[i * 4 + 3] = T(255);
        };
        if (isLarge(sampleCount() * sizeof(T)))
            overChunks(pixels, opaque);
        else
            opaque(0, pixels);
    }
}

template <typename T>
void ImageBuffer<T>::fill(float r, float g, float b, float a)
{
    if (fPixelWidth < 3 || !data || width <= 0 || height <= 0)
        return;
    const T sr = toSample<T>(r);
    const T sg = toSample<T>(g);
    const T sb = toSample<T>(b);
    const T sa = toSample<T>(a);
    const bool withAlpha = fPixelWidth == 4;
    const size_t step = size_t(fPixelWidth);
    const int w = width;
    parallelFor(0, height, [&](int y) {
        T* p = row(y);
        for (int x = 0; x < w; ++x, p += step) {
            p[0] = sr;
            p[1] = sg;
            p[2] = sb;
            if (withAlpha)
                p[3] = sa;
        }
    });
}

template <>
void ImageBuffer<float>::setAllSamples(float value)
{
    if (!data)
        return;
    std::fill(data, data + sampleCount(), value);
}

template <>
void ImageBuffer<float>::clamp(float lo, float hi)
{
    if (!data)
        return;
    const size_t n = sampleCount();
    for (size_t i = 0; i < n; ++i) {
        const float v = data[i];
        if (!(v <= hi))
            data[i] = hi;
        else if (v < lo)
            data[i] = lo;
    }
}

template <typename T>
void ImageBuffer<T>::copyFrom(const ImageBuffer& source, bool takeChannels)
{
    if (&source == this)
        return;
    const int sw = std::max(0, source.width);
    const int sh = std::max(0, source.height);
    const bool keep = data && width == sw && height == sh &&
                      (!takeChannels || fPixelWidth == source.fPixelWidth);
    bool fresh = false;
    if (!keep) {
        int channels = takeChannels ? source.fPixelWidth : fPixelWidth;
        if (channels <= 0)
            channels = 3;
        const size_t count = checkedSampleCount(sw, sh, channels, kMaxSamples);
        releaseBuffer();
        // Only a copy of the same layout writes every sample.
        fresh = storeNewBuffer(*this, sw, sh, channels, count, source.data && channels == source.fPixelWidth);
    }

    if (data && source.data) {
        const size_t pixels = size_t(width) * size_t(height);
        const size_t own = size_t(fPixelWidth);
        const size_t other = size_t(source.fPixelWidth);
        const bool large = isLarge(pixels * std::max(own, other) * sizeof(T));
        if (own == other) {
            // A large copy runs on all threads, which also make fresh memory resident first.
            char* d = reinterpret_cast<char*>(data);
            const char* s = reinterpret_cast<const char*>(source.data);
            const size_t bytes = pixels * own * sizeof(T);
            auto copy = [d, s, fresh](size_t first, size_t last) {
                if (fresh)
                    populate(d + first, last - first);
                std::memcpy(d + first, s + first, last - first);
            };
            if (bytes >= kStreamingCopyBytes)
                overChunks(bytes, [d, s, fresh](size_t first, size_t last) {
                    if (fresh)
                        populate(d + first, last - first);
                    streamCopy(d + first, s + first, last - first);
                });
            else if (large)
                overChunks(bytes, copy);
            else
                copy(0, bytes);
        } else {
            const size_t n = std::min(own, other);
            const bool opaque = fPixelWidth == 4;
            T* dst = data;
            const T* src = source.data;
            auto convert = [=](size_t first, size_t last) {
                T* d = dst + first * own;
                const T* s = src + first * other;
                for (size_t i = first; i < last; ++i, d += own, s += other) {
                    if (opaque)
                        d[3] = T(255);
                    for (size_t k = 0; k < n; ++k)
                        d[k] = s[k];
                }
            };
            if (large)
                overChunks(pixels, convert);
            else
                convert(0, pixels);
        }
    }
    borderInsets = source.borderInsets;
    scale = source.scale;
}

template <>
ImageBuffer<float>* ImageBuffer<float>::rotated90(bool clockwise) const
{
    ImageBuffer<float>* out = new ImageBuffer<float>(height, width, fPixelWidth);
    if (metadata)
        out->setMetadata(metadata->clone());
    if (!data || !out->data)
        return out;
    const size_t c = size_t(fPixelWidth);
    const int w = width;
    const int h = height;
    for (int y = 0; y < h; ++y) {
        const float* s = row(y);
        for (int x = 0; x < w; ++x, s += c) {
            float* d = clockwise ? out->pixelAt(h - 1 - y, x) : out->pixelAt(y, w - 1 - x);
            for (size_t k = 0; k < c; ++k)
                d[k] = s[k];
        }
    }
    return out;
}

template <typename T>
void ImageBuffer<T>::setMetadata(FlexImageMetadata* newMetadata)
{
    if (newMetadata == metadata)
        return;
    delete metadata;
    metadata = newMetadata;
}

template <>
ImageBuffer<uint8_t>::ImageBuffer(const char* path, bool* ok, int channels, bool /*flag*/)
    : ImageBuffer(10, 10, channels)
{
    const ByteImageFileLoader loader = byteImageFileLoader();
    if (loader) {
        const bool read = loader(GrowString(path), *this);
        if (ok)
            *ok = read;
        return;
    }
    fill(255.0f, 0.0f, 0.0f, 255.0f);
    if (ok)
        *ok = false;
}

#define LUMIYO_INSTANTIATE_IMAGE_BUFFER(T)                                              \
    template ImageBuffer<T>::ImageBuffer();                                             \
    template ImageBuffer<T>::ImageBuffer(int, int, int);                                \
    template ImageBuffer<T>::ImageBuffer(const ImageBuffer<T>&);                        \
    template ImageBuffer<T>::~ImageBuffer();                                            \
    template size_t ImageBuffer<T>::sampleCount() const;                                \
    template void ImageBuffer<T>::resize(int, int, int);                                \
    template void ImageBuffer<T>::fill(float, float, float, float);                     \
    template void ImageBuffer<T>::copyFrom(const ImageBuffer<T>&, bool);                \
    template void ImageBuffer<T>::setMetadata(FlexImageMetadata*);

LUMIYO_INSTANTIATE_IMAGE_BUFFER(uint8_t)
LUMIYO_INSTANTIATE_IMAGE_BUFFER(float)

// Working sums in double (DiscAverage.cpp) take their buffers the way images do.
template ImageBuffer<double>::ImageBuffer(int, int, int);
template ImageBuffer<double>::~ImageBuffer();
template size_t ImageBuffer<double>::sampleCount() const;
template void ImageBuffer<double>::resize(int, int, int);
