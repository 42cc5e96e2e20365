// Writes the crafted files of HostileImages.h into a folder, one file each, as the seeds
// of the decoder's fuzz target; with --metadata, the small pictures of HostileMetadata.h
// instead, seeds of the decoder's and the photo properties' targets:
//   make_hostile_images tests/fuzz/seeds/fuzz_image_decoder
//   make_hostile_images --metadata tests/fuzz/seeds/fuzz_image_decoder
//   make_hostile_images --metadata tests/fuzz/seeds/fuzz_photo_properties
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/HostileImages.h"
#include "tests/support/HostileMetadata.h"

int main(int argc, char** argv)
{
    const bool metadata = argc == 3 && std::strcmp(argv[1], "--metadata") == 0;
    if (argc != 2 && !metadata) {
        std::fprintf(stderr, "usage: make_hostile_images [--metadata] <folder>\n");
        return 2;
    }
    const auto files = metadata ? hostilemetadata::allCraftedFiles() : hostileimages::allCraftedFiles();
    for (const auto& [name, bytes] : files) {
        const std::string path = std::string(argv[argc - 1]) + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_hostile_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
