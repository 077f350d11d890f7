// The main of a grouped test executable: runs the one suite named by its first argument, or by the name
// it was started under (each suite has a link of its own name to the program, so
// `tests/report/tst_layout -functions` works as with a program per suite). The rest of the arguments
// go to QtTest. One suite per process, as before: a suite's application object, its statics and its
// failures never meet another suite's.
#include "support/SuiteRegistration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, korva::test::SuiteMain>& suites()
{
    static std::map<std::string, korva::test::SuiteMain> registered;
    return registered;
}

std::string baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string directoryOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, slash + 1) : std::string();
}

} // namespace

namespace korva::test {

SuiteRegistration::SuiteRegistration(const char* sourceFile, SuiteMain main)
{
    std::string name = baseName(sourceFile);
    name = name.substr(0, name.rfind('.')) + KORVA_SUITE_NAME_SUFFIX;
    if (!suites().emplace(name, main).second) {
        std::fprintf(stderr, "two suites named %s in one test program\n", name.c_str());
        std::abort();
    }
}

} // namespace korva::test

int main(int argc, char** argv)
{
    std::string name = baseName(argv[0]);
    auto suite = suites().find(name);
    std::vector<char*> args(argv, argv + argc);
    std::string program;
    if (suite == suites().end() && argc > 1) {
        suite = suites().find(argv[1]);
        if (suite != suites().end()) {
            // The suite sees the program name it had as a program of its own: its application name,
            // temporary file names and QtTest's usage text stay as they were.
            program = directoryOf(argv[0]) + argv[1];
            args.erase(args.begin() + 1);
            args[0] = program.data();
        }
    }
    if (suite == suites().end()) {
        std::fprintf(stderr, "usage: %s SUITE [QtTest arguments]\nsuites:", argv[0]);
        for (const auto& registered : suites())
            std::fprintf(stderr, " %s", registered.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    args.push_back(nullptr);
    return suite->second(int(args.size()) - 1, args.data());
}
