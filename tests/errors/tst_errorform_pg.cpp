// Error form and accounting inconsistency list on PostgreSQL.
#include "ErrorFormCases.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ErrorFormCases cases(korva::test::ScratchDatabase::Backend::Postgres);
    return QTest::qExec(&cases, argc, argv);
}

#include "moc_ErrorFormCases.cpp"
