/*
 * Checks the text search over a laid-out document: folding of case and accents, the order and
 * positions of matches, searching while pages are still being added, and the rectangle that
 * highlights a match. The documents are built by hand from text primitives, so no report or layout
 * run is involved. A search is given a document and a text, and update() then tells it how many
 * pages it may look at; matches refer back to a page, an item on it and a character range. Because
 * folding keeps a text's length, that range fits the original text too.
 */
#include "report/Document.h"
#include "report/DocumentSearch.h"

#include <QTest>

using namespace korva::report;

namespace {

// A page of text primitives, one per text, 5 mm apart.
void addPage(Document& doc, const QStringList& texts)
{
    doc.appendPage();
    FontSpec font;
    font.family = QStringLiteral("Arial");
    font.pointSize = 8;
    const std::uint16_t f = doc.internFont(font);
    double y = 10;
    for (const QString& t : texts) {
        Primitive p;
        p.kind = PrimitiveKind::Text;
        p.ref = doc.internText(t);
        p.font = f;
        p.xMm = 10;
        p.yMm = y;
        // An invented width of 2 mm a character; the highlight test measures against it.
        p.widthMm = 2.0 * t.size();
        p.heightMm = 3;
        doc.lastPage().items.push_back(p);
        Primitive rule; // not a text: never a match
        rule.kind = PrimitiveKind::Line;
        // Points at the same text as the primitive before it, so a search that followed ref
        // without looking at the kind would report each match twice.
        rule.ref = p.ref;
        doc.lastPage().items.push_back(rule);
        y += 5;
    }
}

// Writes a match as page, whole text and matched part, such as "p1 Coxão Mole[Coxão]". The part is
// cut from the original text with the match's positions, so a shift caused by folding would show.
QStringList found(const Document& doc, const DocumentSearch& search)
{
    QStringList out;
    for (const auto& m : search.matches()) {
        const QString& text = doc.text(doc.page(m.pageIndex).items.at(m.item).ref);
        out << QStringLiteral("p%1 %2[%3]").arg(m.pageIndex + 1).arg(text).arg(text.mid(m.start, m.length));
    }
    return out;
}

} // namespace

class TestDocumentSearch : public QObject {
    Q_OBJECT
private slots:
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("tilde and case") << QStringLiteral("Coxão") << QStringLiteral("coxao");
        QTest::newRow("cedilla, acute, circumflex")
            << QStringLiteral("AÇÚCAR Pêssego") << QStringLiteral("acucar pessego");
        QTest::newRow("spanish") << QStringLiteral("Añejo Pimentón") << QStringLiteral("anejo pimenton");
        QTest::newRow("digits and signs kept") << QStringLiteral("CAM-01 / 25%") << QStringLiteral("cam-01 / 25%");
        // Ø and ß do not decompose into a letter and a mark, so they are only lowercased. Turning
        // ß into "ss" would lengthen the text and break the positions.
        QTest::newRow("letters without a base") << QStringLiteral("Øre ß") << QStringLiteral("øre ß");
        QTest::newRow("empty") << QString() << QString();
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(DocumentSearch::fold(text), folded);
        QCOMPARE(DocumentSearch::fold(text).size(), text.size()); // positions carry over
    }

    // Matches come in document order, every occurrence of a text, also of a text that repeats
    // in one primitive; a new text replaces the old matches.
    void findsEveryOccurrenceInOrder()
    {
        Document doc;
        addPage(doc, {"Coxão Mole", "PICANHA", "coxao duro"});
        addPage(doc, {"Acém", "Coxão Mole", "COXÃO/COXÃO"});
        DocumentSearch search;
        // The deleter does nothing because the document lives on the stack. It is declared before
        // the search and so outlives it.
        search.setDocument(std::shared_ptr<const Document>(&doc, [](const Document*) {}));
        search.setText(QStringLiteral("COXAO"));
        QVERIFY(search.update(2));
        QCOMPARE(found(doc, search),
                 QStringList({"p1 Coxão Mole[Coxão]", "p1 coxao duro[coxao]", "p2 Coxão Mole[Coxão]",
                              "p2 COXÃO/COXÃO[COXÃO]", "p2 COXÃO/COXÃO[COXÃO]"}));
        // The second hit in "COXÃO/COXÃO" starts after five letters and the slash.
        QCOMPARE(search.matches()[4].start, 6);
        // Pages count from 0 here: page 0 has two matches, so the first one from page 1 has index
        // 2. With no match left, the result is the number of matches, 5.
        QCOMPARE(search.firstMatchFrom(1), size_t(2));
        QCOMPARE(search.firstMatchFrom(2), size_t(5));

        // No update() is needed after a new text: the pages already handed over are searched again
        // at once.
        search.setText(QStringLiteral("acem"));
        QCOMPARE(found(doc, search), QStringList({"p2 Acém[Acém]"}));
        search.setText(QString());
        QVERIFY(search.matches().empty());
        search.setText(QStringLiteral("nada"));
        QVERIFY(search.matches().empty());
    }

    // A search started while the layout runs takes in the pages (and texts) made later, and only
    // the pages it is given.
    void pagesAddedLaterAreSearched()
    {
        Document doc;
        addPage(doc, {"Fraldinha", "Maminha"});
        DocumentSearch search;
        search.setDocument(std::shared_ptr<const Document>(&doc, [](const Document*) {}));
        search.setText(QStringLiteral("minha"));
        QVERIFY(search.update(1));
        QCOMPARE(search.matches().size(), size_t(1));
        // Added after the search has taken the document and already searched page 1, so neither
        // the page nor its text was known then.
        addPage(doc, {"Maminha Grill", "Alcatra"}); // a new text
        addPage(doc, {"Maminha"});
        // The document has three pages by now, but the match on the third must stay out until
        // update(3).
        QVERIFY(search.update(2));
        QCOMPARE(found(doc, search), QStringList({"p1 Maminha[minha]", "p2 Maminha Grill[minha]"}));
        // The same page count again brings nothing new, and the matches are not added a second
        // time.
        QVERIFY(!search.update(2));
        QVERIFY(search.update(3));
        QCOMPARE(search.matches().size(), size_t(3));
        QCOMPARE(search.searchedPages(), 3);
    }

    // The highlight of a match covers its characters within the placed text.
    void matchRectLiesInsideTheText()
    {
        Document doc;
        addPage(doc, {"ABC Picanha XYZ"});
        DocumentSearch search;
        search.setDocument(std::shared_ptr<const Document>(&doc, [](const Document*) {}));
        search.setText(QStringLiteral("picanha"));
        search.update(1);
        const Primitive& p = doc.page(0).items[0];
        const QRectF r = search.matchRectMm(search.matches().at(0));
        // The text has 15 characters, so it is 30 mm wide and runs from 10 to 40 mm. "Picanha" is
        // 7 of them, about 14 mm at an even share. The limits are loose, at least 0.5 mm from
        // either end and wider than 10 mm, because real letter widths depend on the font.
        QVERIFY(r.left() > p.xMm + 0.5);
        QVERIFY(r.right() < p.xMm + p.widthMm - 0.5);
        QVERIFY(r.width() > p.widthMm / 3);
        QCOMPARE(r.top(), p.yMm);
    }
};

QTEST_MAIN(TestDocumentSearch)
#include "tst_documentsearch.moc"
