#pragma once
// The photo fixtures of tests/media/fixtures/make_photo_fixtures.sh, made once per test
// process into a private folder removed at exit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"
#include "tests/support/TempFolder.h"

namespace platform {
// Failure messages show a property value as its kind and text.
inline void PrintTo(const PropertyValue& v, std::ostream* os)
{
    std::string text;
    if (!v.toText(text))
        text = std::to_string(v.bytes().size()) + " bytes";
    *os << "kind " << int(v.kind()) << " \"" << text << "\"";
}
} // namespace platform

namespace testsupport {

// The path of a fixture file; fails the calling test when the script did not run.
inline std::string photoFixture(const std::string& name)
{
    static TempFolder folder;
    static const bool made = [] {
        const std::string command = std::string("sh '") + LUMIYO_SOURCE_DIR +
                                    "/tests/media/fixtures/make_photo_fixtures.sh' '" + folder.path() +
                                    "' > /dev/null 2>&1";
        return !folder.path().empty() && std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(made) << "the photo fixture script failed";
    return folder / name;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string s = readFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace testsupport
