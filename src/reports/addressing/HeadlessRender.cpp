#include "reports/addressing/HeadlessRender.h"

#include "session/Errors.h"

void renderAddressingReportPdf(double, double, const QString&)
{
    // Placeholder until the report engine is available: fail loudly rather than write nothing.
    throw korva::Error(QStringLiteral("Addressing report rendering is not available in this build"));
}
