// GrowArray: the program's own growable array (storage starts at 2 slots and doubles);
// GrowStringArray: its GrowString instance with conversions to and from DMString vectors.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowString.h"

template <typename T>
class GrowArray {
public:
    // Pointer elements are not owned: owners delete the pointees before clearing.
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    GrowArray() = default;
    GrowArray(const GrowArray& other) { copyFrom(other); }
    // Exactly sized (count = capacity = size); slots are default-built, then overwritten.
    explicit GrowArray(const std::vector<T>& values)
    {
        if (values.empty())
            return;
        if (values.size() > size_t(std::numeric_limits<int32_t>::max()))
            throw std::length_error("GrowArray too large");
        items = new T[values.size()];
        for (const T& v : values)
            items[count++] = v;
        capacity = count;
    }
    GrowArray& operator=(const GrowArray& other)
    {
        if (this != &other) {
            GrowArray copy(other);
            swapWith(copy);
        }
        return *this;
    }
    ~GrowArray() { clear(); }

    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }

    // Releases the storage: count and capacity become 0.
    void clear()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    // Doubles the storage, copying every old slot; an array without storage gets 2 slots.
    void grow()
    {
        if (!items || capacity <= 0) {
            delete[] items;
            items = new T[2];
            count = 0;
            capacity = 2;
            return;
        }
        if (capacity == std::numeric_limits<int32_t>::max())
            throw std::length_error("GrowArray too large");
        const int32_t newCapacity = capacity > std::numeric_limits<int32_t>::max() / 2
                                        ? std::numeric_limits<int32_t>::max()
                                        : capacity * 2;
        T* fresh = new T[newCapacity];
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items),
                        sizeof(T) * static_cast<size_t>(capacity));
        } else {
            for (int32_t i = 0; i < capacity; ++i)
                fresh[i] = static_cast<const T&>(items[i]);
        }
        delete[] items;
        items = fresh;
        capacity = newCapacity;
    }

    void push(const T& value)
    {
        if (count > capacity - 1) {
            T keep(value);  // value may live in the storage about to be released
            grow();
            items[count] = keep;
        } else {
            items[count] = value;
        }
        ++count;
    }

    // Stores at index, growing as needed; count rises to index + 1 when beyond it.
    void set(int index, const T& value)
    {
        if (index < 0 || index == std::numeric_limits<int32_t>::max())
            return;
        T keep(value);
        while (capacity <= index)
            grow();
        items[index] = keep;
        if (index >= count)
            count = index + 1;
    }

    // Inserts before index (0..count), keeping one slot free after the insertion.
    void insert(int index, const T& value)
    {
        if (index < 0 || index > count)
            return;
        T keep(value);
        while (capacity <= index)
            grow();
        while (count >= capacity - 1)
            grow();
        for (int32_t i = count; i > index; --i)
            items[i] = static_cast<const T&>(items[i - 1]);
        items[index] = keep;
        ++count;
    }

    // Shifts the later elements down; an index outside 0..count-1 changes nothing.
    void removeAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        for (int32_t i = index; i + 1 < count; ++i)
            items[i] = static_cast<const T&>(items[i + 1]);
        --count;
    }

    // Appends the other array's elements into storage of exactly max(2, total) slots.
    void append(const GrowArray& other)
    {
        if (other.count <= 0)
            return;
        const int64_t total = int64_t(count) + int64_t(other.count);
        if (total > std::numeric_limits<int32_t>::max())
            throw std::length_error("GrowArray too large");
        const int32_t newCapacity = total < 2 ? 2 : int32_t(total);
        T* fresh = new T[newCapacity];
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            fresh[n++] = static_cast<const T&>(items[i]);
        for (int32_t i = 0; i < other.count; ++i)  // other may be this array
            fresh[n++] = static_cast<const T&>(other.items[i]);
        delete[] items;
        items = fresh;
        count = int32_t(total);
        capacity = newCapacity;
    }

    // First index of an element equal to value, -1 when none.
    int indexOf(const T& value) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value)
                return i;
        return -1;
    }

protected:
    void copyFrom(const GrowArray& other)
    {
        if (other.count <= 0 || !other.items)
            return;
        items = new T[other.count];
        for (int32_t i = 0; i < other.count; ++i)
            items[i] = static_cast<const T&>(other.items[i]);
        count = other.count;
        capacity = other.count;
    }
    void swapWith(GrowArray& other)
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }
};

class GrowStringArray : public GrowArray<GrowString> {
public:
    GrowStringArray() = default;
    GrowStringArray(const GrowArray<GrowString>& other) : GrowArray<GrowString>(other) {}
    GrowStringArray(std::initializer_list<GrowString> list);
    explicit GrowStringArray(const std::vector<GrowString>& strings);
    explicit GrowStringArray(const std::vector<DMString>& strings);

    std::vector<DMString> toStringVector() const;
    void appendAll(const GrowArray<GrowString>& other) { append(other); }
    // Removes the first element equal to the text (byte comparison); nothing when absent.
    void removeValue(const GrowString& text) { removeAt(indexOf(text)); }
    // Inserts the text before index (0..count), shifting the later elements up.
    void insertAt(int index, const GrowString& text) { insert(index, text); }
};
