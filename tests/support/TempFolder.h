/*
 * Ties a folder on disk and changes to the process environment to object lifetimes, so destructors
 * undo both even when a test returns early. TempHome joins the two, creating the folder first and
 * then pointing variables into it through ScopedEnv. The environment is shared by the whole
 * process, so ScopedEnv objects that touch the same variable must end in reverse order.
 */
#pragma once
// Test helpers: a private temporary folder removed afterwards, environment variables
// set for one test and put back, and small file helpers.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumiyo-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer; on
        // failure it returns null and path_ stays empty.
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::string(made) : std::string();
    }
    ~TempFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Sets variables for the lifetime of the object; the old values come back after.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (auto& [name, old] : saved_) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::string& value)
    {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        remember(name);
        ::unsetenv(name.c_str());
    }

private:
    void remember(const std::string& name)
    {
        // Only the first value seen is kept: after set("A", "1") and set("A", "2"), the destructor
        // still restores what A held before both.
        if (saved_.count(name))
            return;
        const char* v = std::getenv(name.c_str());
        saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// HOME and the XDG folders pointed into a fresh temporary folder.
struct TempHome {
    // Declared before env, so it is destroyed after it: the variables are restored before the
    // folder goes.
    TempFolder folder;
    ScopedEnv env;
    TempHome()
    {
        env.set("HOME", folder.path());
        env.set("XDG_CONFIG_HOME", folder / ".config");
        env.set("XDG_DATA_HOME", folder / ".local/share");
        env.set("XDG_CACHE_HOME", folder / ".cache");
        env.unset("XDG_DOCUMENTS_DIR");
    }
    std::string home() const { return folder.path(); }
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace testsupport
