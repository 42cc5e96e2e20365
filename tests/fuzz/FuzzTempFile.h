#pragma once
// One private temporary file per fuzzer process, rewritten for every input: the
// readers under test take paths, not bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzsupport {

inline std::string makeTempFile(const char* suffix)
{
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/lumiyo-fuzz-XXXXXX" + suffix;
    const int fd = ::mkstemps(&pattern[0], int(std::string(suffix).size()));
    if (fd < 0)
        std::abort();
    ::close(fd);
    return pattern;
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

inline std::string readFile(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// Removes the files when the process ends normally.
struct TempFiles {
    std::string input = makeTempFile(".lyf");
    std::string output = makeTempFile(".lyf");
    ~TempFiles()
    {
        ::unlink(input.c_str());
        ::unlink(output.c_str());
    }
};

} // namespace fuzzsupport
