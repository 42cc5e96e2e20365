#pragma once
// Test fixture: a private folder of .cube files written by the test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

// Files named in `written` are unlinked at the end, then the folder itself.
class CubeFileFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lumiyo-cube-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : written)
            ::unlink(f.c_str());
        ::rmdir(folder.c_str());
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        written.push_back(path);
        return path;
    }
    std::string folder;
    std::vector<std::string> written;
};

} // namespace testsupport
