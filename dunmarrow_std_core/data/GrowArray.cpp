/*
 * Converts string lists and vectors into the array's own storage and back, copying element by
 * element; the sized constructors fill one exact allocation, the DMString one grows by pushing.
 */
#include "dunmarrow_std_core/data/GrowArray.h"

GrowStringArray::GrowStringArray(std::initializer_list<GrowString> list)
{
    if (list.size() == 0)
        return;
    // count is an int32_t, so a larger size could not be indexed; checked before allocating.
    if (list.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("GrowStringArray too large");
    items = new GrowString[list.size()];
    for (const GrowString& s : list)
        items[count++] = s;
    // Full from the start: the next push doubles the storage.
    capacity = count;
}

GrowStringArray::GrowStringArray(const std::vector<GrowString>& strings)
{
    if (strings.empty())
        return;
    if (strings.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("GrowStringArray too large");
    items = new GrowString[strings.size()];
    for (const GrowString& s : strings)
        items[count++] = s;
    capacity = count;
}

GrowStringArray::GrowStringArray(const std::vector<DMString>& strings)
{
    // Capacity follows doubling from 2: five strings leave 8 slots.
    for (const DMString& s : strings)
        push(GrowString(s.c_str()));
}

std::vector<DMString> GrowStringArray::toStringVector() const
{
    std::vector<DMString> result;
    // A negative count would turn into a huge size_t.
    result.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        result.emplace_back(items[i].c_str());
    return result;
}
