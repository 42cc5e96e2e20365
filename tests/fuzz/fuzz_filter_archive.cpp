// Fuzz target: filter-archive extraction of arbitrary bytes into a private folder.
// The archive lies outside a sandbox folder that holds only the target; afterwards
// the sandbox must hold nothing but the target, and the target no symbolic link.
// The first byte chooses the overwrite flag, so both naming paths are exercised.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "dunmarrow_std_core/data/FilterArchive.h"
#include "tests/fuzz/FuzzTempFile.h"

namespace fs = std::filesystem;

namespace {

struct Sandbox {
    std::string archive = fuzzsupport::makeTempFile(".dux");
    std::string root;
    Sandbox()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/lumiyo-fuzz-archive-XXXXXX";
        if (!::mkdtemp(&pattern[0]))
            std::abort();
        root = pattern;
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
        ::unlink(archive.c_str());
    }
};

}  // namespace

// The extraction names every entry it refuses on standard output; millions of such lines
// would cost more than the fuzzing. libFuzzer reports on standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Sandbox box;
    const bool overwrite = size > 0 && (data[0] & 1);
    fuzzsupport::writeBytes(box.archive, data, size);

    const std::string target = box.root + "/target";
    extractFilterArchive(GrowString(box.archive.c_str()), GrowString(target.c_str()), overwrite);

    for (const auto& entry : fs::directory_iterator(box.root))
        if (entry.path().filename() != "target")
            __builtin_trap();
    std::error_code ec;
    if (fs::exists(target))
        for (auto it = fs::recursive_directory_iterator(target, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_symlink())
                __builtin_trap();
    fs::remove_all(target, ec);
    if (fuzzsupport::readFile(box.archive) != std::string(reinterpret_cast<const char*>(data), size))
        __builtin_trap();
    return 0;
}
