// Writes the crafted files of HostileImages.h into a folder, one file each, as the seeds
// of the decoder's fuzz target:
//   make_hostile_images tests/fuzz/seeds/fuzz_image_decoder
#include <cstdio>
#include <string>

#include "tests/support/HostileImages.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hostile_images <folder>\n");
        return 2;
    }
    for (const auto& [name, bytes] : hostileimages::allCraftedFiles()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_hostile_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
