#pragma once
// Test helper: the process switched to a comma-decimal locale for one scope.

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

namespace testsupport {

// Switches the process to a comma-decimal locale and restores everything on the way
// out, also when an assertion ends the test early.
class CommaLocaleScope {
public:
    CommaLocaleScope() : savedC_(std::setlocale(LC_ALL, nullptr))
    {
        const char* env = std::getenv("LC_ALL");
        hadEnv_ = env != nullptr;
        savedEnv_ = env ? env : "";
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        active_ = std::setlocale(LC_ALL, "") != nullptr;
        if (active_)
            std::locale::global(std::locale(""));
    }
    ~CommaLocaleScope()
    {
        std::locale::global(savedCpp_);
        std::setlocale(LC_ALL, savedC_.c_str());
        if (hadEnv_)
            ::setenv("LC_ALL", savedEnv_.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    CommaLocaleScope(const CommaLocaleScope&) = delete;
    CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;

    bool active() const { return active_; }

private:
    std::string savedC_;
    std::locale savedCpp_;
    std::string savedEnv_;
    bool hadEnv_ = false;
    bool active_ = false;
};

} // namespace testsupport
