#pragma once
// Resident sizes measured in a child process: the running test starts this test binary
// again on itself alone (a fresh process, with none of the threads or memory earlier tests
// left), the child does the work and prints its figures on a line of their own, and the
// parent reads them back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// Resident size of this process now, in MB (the second number of /proc/self/statm).
inline double residentMb()
{
    long size = 0, pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(f);
    }
    return double(pages) * double(::sysconf(_SC_PAGE_SIZE)) / double(1 << 20);
}

// Peak resident size of this process so far, in MB (VmHWM of /proc/self/status).
inline double peakResidentMb()
{
    double kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

constexpr const char* kResidentChildVariable = "LUMIYO_RESIDENT_CHILD";
constexpr const char* kFiguresMark = "resident figures:";

// True in the child: the test then does its work and calls printFigures.
inline bool inResidentChild() { return std::getenv(kResidentChildVariable) != nullptr; }

// The child's answer: its figures as "name=value" words after the mark.
inline void printFigures(const std::string& words)
{
    std::printf("\n%s %s\n", kFiguresMark, words.c_str());
    std::fflush(stdout);
}

// Runs the current test again in a child process, with the variable set to the value when a
// name is given, and answers the words it printed after the mark (empty when the child
// printed none or failed). The value must not hold a single quote.
inline std::string runInResidentChild(const std::string& name = "", const std::string& value = "")
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    const std::string variable = name.empty() ? std::string() : name + "='" + value + "' ";
    const std::string command = variable + kResidentChildVariable + "=1 '" + std::string(self, size_t(n)) +
                                "' --gtest_filter='" + test->test_suite_name() + "." + test->name() + "' 2>&1";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return {};
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, child)) > 0)
        output.append(buffer, got);
    const int status = ::pclose(child);
    const size_t mark = output.rfind(kFiguresMark);
    if (status != 0 || mark == std::string::npos) {
        ADD_FAILURE() << "the child failed:\n" << output;
        return {};
    }
    const size_t end = output.find('\n', mark);
    return output.substr(mark + std::string(kFiguresMark).size(), end - mark - std::string(kFiguresMark).size());
}

// The value of "name=value" among the words (-1 when absent).
inline double figure(const std::string& words, const std::string& name)
{
    std::istringstream in(words);
    std::string word;
    while (in >> word)
        if (word.compare(0, name.size() + 1, name + "=") == 0)
            return std::atof(word.c_str() + name.size() + 1);
    return -1;
}

} // namespace testsupport
