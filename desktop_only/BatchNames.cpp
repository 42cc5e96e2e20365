#include "desktop_only/BatchNames.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <QString>

#include "dunmarrow_std_core/data/Files.h"
#include "media/FileTypes.h"

namespace fs = std::filesystem;

namespace {

QString qs(const DMString& text)
{
    return QString::fromUtf8(text.c_str());
}

// The name before its last "."; the whole name when the "." is first or last.
DMString baseName(const DMString& name)
{
    const size_t dot = name.rfind('.');
    if (dot == DMString::npos || dot == 0 || dot + 1 == name.size())
        return name;
    return DMString(name.substr(0, dot));
}

}  // namespace

std::vector<DMString> batchInputFiles(const DMString& folder)
{
    const DMString joinable = joinableFolderPath(folder);
    std::vector<DMString> names;
    for (const DMString& name : listFiles(joinable))
        if (!name.empty() && name[0] != '.' && hasExtensionOfKind(name, 0))
            names.push_back(name);
    std::sort(names.begin(), names.end(), [](const DMString& a, const DMString& b) {
        const int order = qs(a).compare(qs(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<DMString> paths;
    paths.reserve(names.size());
    for (const DMString& name : names)
        paths.push_back(joinable + name);
    return paths;
}

std::vector<DMString> batchOutputPaths(const std::vector<DMString>& inputs, const DMString& outputFolder,
                                       const DMString& postfix, const DMString& extension)
{
    const DMString folder = joinableFolderPath(outputFolder);
    std::set<std::string> taken;
    for (const DMString& input : inputs)
        if (isSameFolder(input.folderPath(), folder))
            taken.insert(input.fileName());
    std::vector<DMString> outputs;
    outputs.reserve(inputs.size());
    for (const DMString& input : inputs) {
        const DMString stem = baseName(input.fileName()) + postfix;
        DMString name = stem + "." + extension;
        for (int n = 2; taken.count(name) > 0; ++n)
            name = stem + " (" + std::to_string(n) + ")." + extension;
        taken.insert(name);
        outputs.push_back(folder + name);
    }
    return outputs;
}

bool isSameFolder(const DMString& a, const DMString& b)
{
    std::error_code error;
    const bool same = fs::equivalent(fs::path(std::string(a)), fs::path(std::string(b)), error);
    return !error && same;
}
