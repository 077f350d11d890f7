// Helper routines on PostgreSQL.
#include "UKorvaCases.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QTEST_MAIN would default-construct the test object, leaving no place to pass the backend.
    UKorvaCases cases(korva::test::ScratchDatabase::Backend::Postgres);
    return QTest::qExec(&cases, argc, argv);
}

#include "moc_UKorvaCases.cpp"
