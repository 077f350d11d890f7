#pragma once

#include "preview/ReportViewer.h"
#include "preview/TF_Preview.h"
#include "report/Report.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace korva::test {

// Opens the preview modally on the report and runs body once the first page is shown (and, unless
// whileGenerating, once the layout has ended); the window is closed afterwards if body left it open.
inline void runPreview(TF_Preview& preview, korva::report::Report& report, const std::function<void()>& body,
                       bool whileGenerating = false)
{
    bool ran = false;
    QTimer::singleShot(0, &preview, [&] {
        ran = QTest::qWaitForWindowActive(&preview)
            && QTest::qWaitFor(
                  [&] { return preview.executed() && (whileGenerating || !preview.ppViewer1->isGenerating()); }, 20000);
        if (ran)
            body();
        if (preview.isVisible())
            preview.reject();
    });
    preview.Execute(report);
    QVERIFY(ran);
}

} // namespace korva::test
