// The main of a grouped test executable: runs the one suite named by its first argument, or by the name
// it was started under (each suite has a link of its own name to the program, so
// `tests/report/tst_layout -functions` works as with a program per suite). The rest of the arguments
// go to QtTest. One suite per process, as before: a suite's application object, its statics and its
// failures never meet another suite's. A suite written for both backends runs on SQLite under its own
// name and on PostgreSQL under its name with "_pg". Compiled into each such program, with the names
// of those suites in KORVA_BOTH_BACKEND_SUITES (cmake/Korva.cmake), separated by spaces.
#include "support/SuiteRegistration.h"
#include "support/TestDatabases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Registered {
    korva::test::SuiteMain main = nullptr;
    bool bothBackends = false; // also runs on PostgreSQL, as <name>_pg
};

std::map<std::string, Registered>& suites()
{
    static std::map<std::string, Registered> registered;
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

const std::string kPostgresSuffix = "_pg";

struct Found {
    korva::test::SuiteMain main = nullptr;
    bool postgres = false;
};

Found findSuite(const std::string& name)
{
    if (const auto it = suites().find(name); it != suites().end())
        return {it->second.main, false};
    if (name.size() > kPostgresSuffix.size() && name.ends_with(kPostgresSuffix)) {
        const std::string base = name.substr(0, name.size() - kPostgresSuffix.size());
        if (const auto it = suites().find(base); it != suites().end() && it->second.bothBackends)
            return {it->second.main, true};
    }
    return {};
}

} // namespace

namespace korva::test {

SuiteRegistration::SuiteRegistration(const char* sourceFile, SuiteMain main)
{
    std::string name = baseName(sourceFile);
    name = name.substr(0, name.rfind('.'));
    bool both = false;
    for (std::string_view rest = KORVA_BOTH_BACKEND_SUITES; !rest.empty();) {
        const size_t space = rest.find(' ');
        both = both || rest.substr(0, space) == name;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    if (!suites().emplace(name, Registered{main, both}).second) {
        std::fprintf(stderr, "two suites named %s in one test program\n", name.c_str());
        std::abort();
    }
}

} // namespace korva::test

int main(int argc, char** argv)
{
    Found suite = findSuite(baseName(argv[0]));
    std::vector<char*> args(argv, argv + argc);
    std::string program;
    if (!suite.main && argc > 1) {
        suite = findSuite(argv[1]);
        if (suite.main) {
            // The suite sees the program name it had as a program of its own: its application name,
            // temporary file names and QtTest's usage text stay as they were.
            program = directoryOf(argv[0]) + argv[1];
            args.erase(args.begin() + 1);
            args[0] = program.data();
        }
    }
    if (!suite.main) {
        std::fprintf(stderr, "usage: %s SUITE [QtTest arguments]\nsuites:", argv[0]);
        for (const auto& registered : suites()) {
            std::fprintf(stderr, " %s", registered.first.c_str());
            if (registered.second.bothBackends)
                std::fprintf(stderr, " %s%s", registered.first.c_str(), kPostgresSuffix.c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (suite.postgres)
        korva::test::setTestBackend(korva::test::ScratchDatabase::Backend::Postgres);
    args.push_back(nullptr);
    return suite.main(int(args.size()) - 1, args.data());
}
