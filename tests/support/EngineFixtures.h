#pragma once

// Small report definitions shared by the engine tests: in-memory pipelines, a short page
// (210 x 100 mm, 10 mm margins) so that page and column breaks come after a few rows.

#include "report/Band.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Label.h"
#include "report/MemoryTable.h"
#include "report/Report.h"
#include "report/SubReport.h"

#include <QStringList>

namespace korva::report::test {

inline MemoryTable* table(DataPipeline* pipeline, const QStringList& columns)
{
    auto t = std::make_unique<MemoryTable>(columns);
    MemoryTable* raw = t.get();
    pipeline->setSource(std::move(t));
    return raw;
}

inline void shortPage(Report& r)
{
    r.setPaperSizeMm(210, 100);
    r.setMarginsMm(10, 10, 10, 10);
}

inline DBText* field(Band* band, const QString& name, double top, double height, double left = 0, double width = 45)
{
    auto* t = band->add<DBText>(QStringLiteral("t_") + name, name);
    t->setGeometryMm(left, top, width, height);
    t->setFont(QStringLiteral("Arial"), 7);
    return t;
}

// Texts of the whole document, in placing order, with their page.
struct Found {
    int page;
    PlacedText text;
};
inline std::vector<Found> allTexts(const Document& doc)
{
    std::vector<Found> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PlacedText& t : doc.texts(p))
            out.push_back({p, t});
    return out;
}
inline std::vector<Found> find(const Document& doc, const QString& text)
{
    std::vector<Found> out;
    for (const Found& f : allTexts(doc))
        if (f.text.text == text)
            out.push_back(f);
    return out;
}

} // namespace korva::report::test
