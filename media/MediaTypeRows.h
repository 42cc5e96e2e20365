#pragma once
// Rows of the reader's and the writer's file-type tables, appended to a caller's lists.

#include <cstddef>
#include <vector>

#include "dunmarrow_std_core/data/DMString.h"
#include "dunmarrow_std_core/data/GrowArray.h"

struct MediaTypeRow {
    const char* name;
    const char* extensions; // lower case, without dots, single spaces between
};

template <size_t N>
void appendMediaTypeRows(const MediaTypeRow (&rows)[N], std::vector<DMString>& extensionLists,
                         std::vector<DMString>* names)
{
    for (const MediaTypeRow& row : rows) {
        extensionLists.push_back(row.extensions);
        if (names)
            names->push_back(row.name);
    }
}

template <size_t N>
void appendMediaTypeRows(const MediaTypeRow (&rows)[N], GrowStringArray& extensionLists, GrowStringArray* names)
{
    for (const MediaTypeRow& row : rows) {
        extensionLists.push(GrowString(row.extensions));
        if (names)
            names->push(GrowString(row.name));
    }
}
