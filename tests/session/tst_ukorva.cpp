// Helper routines on the embedded database.
#include "UKorvaCases.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UKorvaCases cases(korva::test::ScratchDatabase::Backend::Sqlite);
    return QTest::qExec(&cases, argc, argv);
}

#include "moc_UKorvaCases.cpp"
