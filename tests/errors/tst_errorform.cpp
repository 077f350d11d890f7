// Error form and accounting inconsistency list on SQLite.
#include "ErrorFormCases.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ErrorFormCases cases(korva::test::ScratchDatabase::Backend::Sqlite);
    return QTest::qExec(&cases, argc, argv);
}

#include "moc_ErrorFormCases.cpp"
