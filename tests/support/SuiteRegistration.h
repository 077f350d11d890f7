#pragma once

// Included ahead of everything into every suite of a grouped test program (through the test programs'
// precompiled headers, cmake/Korva.cmake): the suites of a test folder are linked into one program
// instead of one program each, which saves most of the build's link time.
// A suite still ends with QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN as any QtTest suite does;
// here those expand to the same start-up (the same application class, the same attributes) in a
// function that the program's main (SuiteMain.cpp) runs when it is asked for that suite, by its
// source file's name (tst_x; a suite written for both backends also runs as tst_x_pg, on PostgreSQL).

#include <QtTest/QTest>

namespace korva::test {

using SuiteMain = int (*)(int argc, char** argv);

// Made by the QtTest main macros below, one per suite: adds the suite to the program's list under the
// name of its source file.
class SuiteRegistration {
public:
    SuiteRegistration(const char* sourceFile, SuiteMain main);
};

} // namespace korva::test

#ifndef QTEST_MAIN_WRAPPER
#error "QtTest no longer defines QTEST_MAIN_WRAPPER: the suites' main macros must be registered another way"
#endif

// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN all expand through this one; the body is
// QtTest's own, in a function of the suite instead of main.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int korvaSuiteMain_##TestObject(int argc, char* argv[])                                                     \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    static const korva::test::SuiteRegistration korvaSuiteRegistration_##TestObject(__FILE__,                          \
                                                                                    &korvaSuiteMain_##TestObject);
