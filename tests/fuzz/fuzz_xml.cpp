// Fuzz target: the XML reader on arbitrary bytes, then the writer on what it built
// and the reader again on the writer's output.
#include <cstddef>
#include <cstdint>

#include "dunmarrow_std_core/data/XmlElement.h"
#include "tests/fuzz/FuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzsupport::TempFiles files;
    fuzzsupport::writeBytes(files.input, data, size);

    XmlElement document;
    loadXmlFile(document, GrowString(files.input.c_str()));
    if (document.saveToFile(GrowString(files.output.c_str()))) {
        XmlElement again;
        loadXmlFile(again, GrowString(files.output.c_str()));
    }
    return 0;
}
