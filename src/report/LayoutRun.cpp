#include "report/LayoutRun.h"

#include "report/Band.h"
#include "report/DBMemo.h"
#include "report/DBText.h"
#include "report/DataPipeline.h"
#include "report/ElementVisitor.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/SubReport.h"
#include "report/SystemVariable.h"
#include "report/TextMeasurer.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <climits>

#include <algorithm>
#include <cmath>

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace korva::report {

namespace {

constexpr double kEpsMm = 1e-6;

// A resumable piece of layout: runs until it yields after placing a band, or finishes.
// Nested layouts (a sub-report inside a detail band) are driven by their parent, which yields
// whenever the nested one does, so one step() never has to finish a whole sub-report.
class Task {
public:
    struct promise_type {
        std::exception_ptr error;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int) noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : m_h(h) {}
    Task(Task&& other) noexcept : m_h(std::exchange(other.m_h, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            if (m_h)
                m_h.destroy();
            m_h = std::exchange(other.m_h, {});
        }
        return *this;
    }
    ~Task()
    {
        if (m_h)
            m_h.destroy();
    }

    // Runs to the next yield; false when finished. Rethrows what the layout threw.
    bool resume()
    {
        if (!m_h || m_h.done())
            return false;
        m_h.resume();
        if (m_h.promise().error)
            std::rethrow_exception(std::exchange(m_h.promise().error, nullptr));
        return !m_h.done();
    }

private:
    std::coroutine_handle<promise_type> m_h;
};

// A band laid out on its own: primitives relative to the band's top-left corner.
struct Block {
    double heightMm = 0;
    std::vector<Primitive> prims;
    SubReport* subReport = nullptr;
    int headerLevel = -1; // header of the group at this level of its stream
    bool breakBefore = false;
    double thresholdMm = 0;

    void reset()
    {
        heightMm = 0;
        prims.clear();
        subReport = nullptr;
        headerLevel = -1;
        breakBefore = false;
        thresholdMm = 0;
    }
};

// Where blocks go: one column of the page body (the main report) or the columns of a sub-report.
class Flow {
public:
    virtual ~Flow() = default;
    double xMm = 0;      // left of the current column, page coordinates
    double yMm = 0;      // next free position
    double topMm = 0;    // first free position of the current column (after reprinted headers)
    double bottomMm = 0; // last usable position of the current column

    bool atTop() const { return yMm <= topMm + kEpsMm; }
    double remaining() const { return bottomMm - yMm; }
    // Height of a column on a fresh page (below the page header).
    virtual double fullColumnHeight() const = 0;
    virtual int columnsPerPage() const { return 1; }
    virtual void advance() = 0; // next column, or next page
    virtual void placed() {}
    std::function<void()> onAdvance; // reprints headers at the top of a new column/page
};

} // namespace

struct LayoutRun::Impl {
    class BandRenderer;
    class PageFlow;
    class ColumnFlow;
    class Stream;

    Report& report;
    Document& doc;
    TextMeasurer measurer;
    int pageNumber = 0;
    QString pageDateTime;
    double bodyTopMm = 0;
    std::unique_ptr<Flow> pageFlow;
    std::unique_ptr<Stream> mainStream;
    Task task;
    Block scratch;
    // The page whose outline node waits for the first thing placed on it (see notePlaced).
    int pendingPageNode = -1;

    Impl(Report& r, Document& d);
    Task runReport();
    void startPage();
    void notePlaced(const Block& block, const Stream& stream, double yMm);
    void flushPageNode();
    void render(Band* band, DataPipeline* pipeline, Block& out);
    void place(const Block& block, double xMm, double yMm);
    void addText(Block& out, const Element& e, const QString& text, bool autoSize);
    // One measured line of text at yMm, aligned within the element's width.
    void pushText(Block& out, const Element& e, std::uint16_t font, std::uint32_t id, double widthMm, double yMm);
};

class LayoutRun::Impl::PageFlow : public Flow {
public:
    explicit PageFlow(Impl& impl) : m_impl(impl) {}
    double fullColumnHeight() const override { return bottomMm - m_impl.bodyTopMm; }
    void advance() override { m_impl.startPage(); }

private:
    Impl& m_impl;
};

class LayoutRun::Impl::ColumnFlow : public Flow {
public:
    ColumnFlow(Flow& parent, double leftMm, double startYMm, int columns, double columnWidthMm)
        : m_parent(parent)
        , m_leftMm(leftMm)
        , m_columns(columns)
        , m_columnWidthMm(columnWidthMm)
        , m_columnTopMm(startYMm)
    {
        xMm = m_leftMm;
        yMm = topMm = maxYMm = startYMm;
        bottomMm = parent.bottomMm;
    }

    double maxYMm; // lowest point used on the current page

    double fullColumnHeight() const override { return m_parent.fullColumnHeight(); }
    int columnsPerPage() const override { return m_columns; }

    void advance() override
    {
        if (m_column + 1 < m_columns) {
            ++m_column;
        } else {
            m_parent.yMm = std::max(m_parent.yMm, maxYMm);
            m_parent.advance();
            m_column = 0;
            m_columnTopMm = m_parent.yMm;
            maxYMm = m_columnTopMm;
        }
        xMm = m_leftMm + m_column * m_columnWidthMm;
        yMm = topMm = m_columnTopMm;
        bottomMm = m_parent.bottomMm;
        if (onAdvance)
            onAdvance();
        topMm = yMm;
        placed();
    }

    void placed() override { maxYMm = std::max(maxYMm, yMm); }

private:
    Flow& m_parent;
    double m_leftMm;
    int m_columns;
    double m_columnWidthMm;
    int m_column = 0;
    double m_columnTopMm;
};

// The rows of one pipeline with its groups and detail band, placed into a flow.
class LayoutRun::Impl::Stream {
public:
    Stream(Impl& impl, DataPipeline* pipeline, const QList<Group*>& groups, Band* detail, Flow& flow)
        : m_impl(impl)
        , m_pipeline(pipeline)
        , m_groups(groups)
        , m_detail(detail)
        , m_flow(flow)
        , m_states(size_t(groups.size()))
    {
        m_flow.onAdvance = [this] { reprint(); };
    }

    Task run();
    void flowPlace(const Block& block);
    // Groups whose header is on the pages now: the depth of the outline below them.
    int openHeaderDepth() const;
    const Group* group(int level) const { return m_groups[level]; }

private:
    struct GroupState {
        QString value;
        bool active = false;
        bool headerPlaced = false;
        Block header;
    };

    DataPipeline* groupPipeline(int level) const
    {
        DataPipeline* p = m_groups[level]->pipeline();
        return p ? p : m_pipeline;
    }
    void openGroup(int level);
    void closeGroups(int downToLevel);
    void emitBlock(const Block& block);
    void placeNow(const Block& block);
    void placeSplit(const Block& block);
    void flushKeep();
    void moveToRoomFor(double heightMm);
    void applyBreak(const Block& block);
    void flushOverflow();
    void reprint();

    Impl& m_impl;
    DataPipeline* m_pipeline;
    QList<Group*> m_groups;
    Band* m_detail;
    Flow& m_flow;
    std::vector<GroupState> m_states;
    int m_closingFrom = INT_MAX; // groups from this level on are being closed
    Block m_block;
    // Blocks of a keep-together group waiting to be placed as a whole.
    bool m_buffering = false;
    int m_bufferLevel = -1;
    std::vector<Block> m_buffer;
    size_t m_bufferCount = 0;
    double m_bufferHeightMm = 0;
};

LayoutRun::Impl::Impl(Report& r, Document& d) : report(r), doc(d), measurer(d)
{}

void LayoutRun::Impl::place(const Block& block, double xMm, double yMm)
{
    std::vector<Primitive>& items = doc.lastPage().items;
    for (Primitive p : block.prims) {
        p.xMm += xMm;
        p.yMm += yMm;
        items.push_back(p);
    }
}

// The outline: a node per header of the main report's groups and a node per page, in document
// order, each node under the nearest earlier node of a lower level. A page's node goes under the
// groups open at its first row, so a warehouse or chamber that starts at a page's top comes before
// that page's node and holds it:
//
//     Almoxarifado: 1 - CENTRAL             (level 0)
//         Câmara: 2 - CONGELADOS            (level 1)
//             Página 1                      (level 2)
//             Página 2                      (a continuation page of the same chamber)
//         Câmara: 3 - RESFRIADOS            (starts half-way down page 2)
//             Página 3
//
// Groups of a sub-report make no nodes. Reprinted headers make no nodes either.
void LayoutRun::Impl::notePlaced(const Block& block, const Stream& stream, double yMm)
{
    if (&stream == mainStream.get() && block.headerLevel >= 0) {
        QString title;
        std::vector<const Primitive*> texts;
        for (const Primitive& p : block.prims)
            if (p.kind == PrimitiveKind::Text)
                texts.push_back(&p);
        std::stable_sort(texts.begin(), texts.end(), [](const Primitive* a, const Primitive* b) {
            if (std::abs(a->yMm - b->yMm) > 0.5)
                return a->yMm < b->yMm;
            return a->xMm < b->xMm;
        });
        for (const Primitive* p : texts) {
            if (!title.isEmpty())
                title += QLatin1Char(' ');
            title += doc.text(p->ref);
        }
        if (title.isEmpty())
            title = stream.group(block.headerLevel)->objectName();
        doc.appendOutline(title, doc.pageCount() - 1, yMm, block.headerLevel);
        return;
    }
    flushPageNode();
}

void LayoutRun::Impl::flushPageNode()
{
    if (pendingPageNode < 0)
        return;
    const int depth = mainStream ? mainStream->openHeaderDepth() : 0;
    doc.appendPageOutline(report.pageWord(), pendingPageNode, depth);
    pendingPageNode = -1;
}

void LayoutRun::Impl::startPage()
{
    flushPageNode();
    doc.appendPage();
    pendingPageNode = doc.pageCount() - 1;
    ++pageNumber;
    const QDateTime now =
        report.fixedPrintDateTime().isValid() ? report.fixedPrintDateTime() : QDateTime::currentDateTime();
    pageDateTime = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));

    const double left = report.marginLeftMm();
    double y = report.marginTopMm();
    DataPipeline* pipeline = report.dataPipeline();
    if (report.pageHeader()->isVisible()) {
        render(report.pageHeader(), pipeline, scratch);
        place(scratch, left, y);
        y += scratch.heightMm;
    }
    double footerHeight = 0;
    if (report.pageFooter()->isVisible()) {
        render(report.pageFooter(), pipeline, scratch);
        footerHeight = report.pageFooter()->heightMm();
        place(scratch, left, report.pageHeightMm() - report.marginBottomMm() - footerHeight);
    }
    bodyTopMm = y;
    Flow& flow = *pageFlow;
    flow.xMm = left;
    flow.yMm = flow.topMm = y;
    flow.bottomMm = report.pageHeightMm() - report.marginBottomMm() - footerHeight;
    if (flow.onAdvance)
        flow.onAdvance();
    flow.topMm = flow.yMm;
}

void LayoutRun::Impl::addText(Block& out, const Element& e, const QString& text, bool autoSize)
{
    if (text.isEmpty())
        return;
    const std::uint16_t font = doc.internFont(e.font());
    std::uint32_t id = doc.internText(text);
    double width = measurer.widthMm(font, id);
    if (!autoSize && width > e.widthMm() + 0.01) {
        const QString cut = measurer.fitPrefix(font, id, e.widthMm());
        if (cut.isEmpty())
            return;
        id = doc.internText(cut);
        width = measurer.widthMm(font, id);
    }
    pushText(out, e, font, id, width, e.topMm());
}

void LayoutRun::Impl::pushText(Block& out, const Element& e, std::uint16_t font, std::uint32_t id, double widthMm,
                               double yMm)
{
    double x = e.leftMm();
    switch (e.alignment()) {
    case TextAlignment::Left:
        break;
    case TextAlignment::Right:
        x = e.leftMm() + e.widthMm() - widthMm;
        break;
    case TextAlignment::Center:
        x = e.leftMm() + (e.widthMm() - widthMm) / 2.0;
        break;
    }
    Primitive p;
    p.kind = PrimitiveKind::Text;
    p.xMm = x;
    p.yMm = yMm;
    p.widthMm = widthMm;
    p.heightMm = measurer.heightMm(font);
    p.ref = id;
    p.font = font;
    p.color = e.color().rgba();
    out.prims.push_back(p);
}

// Lays out the elements of one band, each type in its own function.
class LayoutRun::Impl::BandRenderer final : public ElementVisitor {
public:
    BandRenderer(Impl& impl, Band& band, DataPipeline* pipeline, Block& out)
        : bottomMm(band.heightMm())
        , m_impl(impl)
        , m_band(band)
        , m_pipeline(pipeline)
        , m_out(out)
    {}

    double bottomMm; // the band's height, grown by stretching memos

    void visit(DBMemo& memo) override
    {
        DataPipeline* p = memo.pipeline() ? memo.pipeline() : m_pipeline;
        if (!p || p->eof())
            return;
        const QString text = p->fieldText(memo.fieldName());
        Document& doc = m_impl.doc;
        TextMeasurer& measurer = m_impl.measurer;
        const std::uint16_t font = doc.internFont(memo.font());
        const QStringList lines = measurer.wrap(font, text, memo.widthMm());
        const double spacing = measurer.lineSpacingMm(font);
        double y = memo.topMm();
        for (const QString& line : lines) {
            if (!line.isEmpty()) {
                const std::uint32_t id = doc.internText(line);
                m_impl.pushText(m_out, memo, font, id, measurer.widthMm(font, id), y);
            }
            y += spacing;
        }
        const double memoBottom = memo.topMm() + std::max(memo.heightMm(), lines.size() * spacing);
        if (m_band.stretch())
            bottomMm = std::max(bottomMm, memoBottom);
    }

    void visit(DBText& field) override
    {
        DataPipeline* p = field.pipeline() ? field.pipeline() : m_pipeline;
        if (!p || p->eof())
            return;
        m_impl.addText(m_out, field, p->fieldText(field.fieldName()), false);
    }

    void visit(Label& label) override { m_impl.addText(m_out, label, label.caption(), label.autoSize()); }

    void visit(SystemVariable& variable) override
    {
        QString text;
        switch (variable.kind()) {
        case SystemVariable::Kind::PrintDateTime:
            text = m_impl.pageDateTime;
            break;
        case SystemVariable::Kind::PageNumber:
            text = QString::number(m_impl.pageNumber);
            break;
        case SystemVariable::Kind::PageNumberWithWord:
            text = m_impl.report.pageWord() + QLatin1Char(' ') + QString::number(m_impl.pageNumber);
            break;
        }
        m_impl.addText(m_out, variable, text, variable.autoSize());
    }

    void visit(Line& line) override
    {
        const double weightMm = line.weightPt() * kMmPerPt;
        Primitive prim;
        prim.kind = PrimitiveKind::Line;
        prim.xMm = line.leftMm();
        prim.widthMm = line.widthMm();
        prim.yMm = line.position() == Line::Position::Top ? line.topMm() + weightMm / 2
                                                          : line.topMm() + line.heightMm() - weightMm / 2;
        prim.penWidthPt = float(line.weightPt());
        prim.color = line.color().rgba();
        m_out.prims.push_back(prim);
    }

    void visit(Shape& shape) override
    {
        Primitive prim;
        prim.kind = PrimitiveKind::Rect;
        prim.xMm = shape.leftMm();
        prim.yMm = shape.topMm();
        prim.widthMm = shape.widthMm();
        prim.heightMm = shape.heightMm();
        prim.color = shape.fillColor().rgba();
        prim.flags =
            std::uint8_t((shape.fillColor().alpha() > 0 ? RectFilled : 0) | (shape.outline() ? RectOutlined : 0));
        prim.penWidthPt = float(shape.outlineWeightPt());
        m_out.prims.push_back(prim);
    }

    void visit(Image& image) override
    {
        if (image.picture().isNull())
            return;
        Primitive prim;
        prim.kind = PrimitiveKind::Image;
        prim.xMm = image.leftMm();
        prim.yMm = image.topMm();
        prim.widthMm = image.widthMm();
        prim.heightMm = image.heightMm();
        prim.ref = m_impl.doc.internImage(image.picture());
        m_out.prims.push_back(prim);
    }

    void visit(SubReport& subReport) override
    {
        if (!m_out.subReport)
            m_out.subReport = &subReport;
    }

private:
    Impl& m_impl;
    Band& m_band;
    DataPipeline* m_pipeline;
    Block& m_out;
};

void LayoutRun::Impl::render(Band* band, DataPipeline* pipeline, Block& out)
{
    out.reset();
    out.heightMm = band->heightMm();
    if (!band->isVisible()) {
        out.heightMm = 0;
        return;
    }
    BandRenderer renderer(*this, *band, pipeline, out);
    for (Element* e : band->elements())
        if (e->isVisible())
            e->accept(renderer);
    out.heightMm = renderer.bottomMm;
}

// ---- Stream -----------------------------------------------------------------------------------

int LayoutRun::Impl::Stream::openHeaderDepth() const
{
    int depth = 0;
    while (depth < int(m_states.size()) && m_states[size_t(depth)].active && m_states[size_t(depth)].headerPlaced)
        ++depth;
    return depth;
}

void LayoutRun::Impl::Stream::placeNow(const Block& block)
{
    m_impl.notePlaced(block, *this, m_flow.yMm);
    m_impl.place(block, m_flow.xMm, m_flow.yMm);
    m_flow.yMm += block.heightMm;
    m_flow.placed();
    if (block.headerLevel >= 0)
        m_states[size_t(block.headerLevel)].headerPlaced = true;
}

// A block taller than a whole column: what fits goes here, the rest to the following columns.
void LayoutRun::Impl::Stream::placeSplit(const Block& block)
{
    Block rest = block;
    if (block.headerLevel >= 0)
        m_states[size_t(block.headerLevel)].headerPlaced = true;
    while (true) {
        const double avail = m_flow.remaining();
        if (rest.heightMm <= avail + kEpsMm) {
            placeNow(rest);
            return;
        }
        Block here;
        here.headerLevel = rest.headerLevel; // its outline node points at the first piece
        Block later;
        for (const Primitive& p : rest.prims) {
            const double extent = p.kind == PrimitiveKind::Line ? 0.0 : p.heightMm;
            (p.yMm + extent <= avail + kEpsMm ? here : later).prims.push_back(p);
        }
        if (here.prims.empty() && !later.prims.empty() && m_flow.atTop()) {
            // Nothing fits even in an empty column: the first piece goes here anyway.
            here.prims.push_back(later.prims.front());
            later.prims.erase(later.prims.begin());
        }
        here.heightMm = avail;
        placeNow(here);
        if (later.prims.empty())
            return;
        double shift = later.prims.front().yMm;
        for (const Primitive& p : later.prims)
            shift = std::min(shift, p.yMm);
        shift = std::max(0.0, std::min(shift, avail));
        for (Primitive& p : later.prims)
            p.yMm -= shift;
        later.heightMm = std::max(0.0, rest.heightMm - shift);
        rest = std::move(later);
        m_flow.advance();
    }
}

void LayoutRun::Impl::Stream::flowPlace(const Block& block)
{
    applyBreak(block);
    moveToRoomFor(block.heightMm);
    if (block.heightMm > m_flow.remaining() + kEpsMm)
        placeSplit(block);
    else
        placeNow(block);
}

// A group header that starts a new page, or one that wants more room than is left (its new-page
// threshold), moves on to the next column or page unless it is at the top of one already.
void LayoutRun::Impl::Stream::applyBreak(const Block& block)
{
    if (block.breakBefore && !m_flow.atTop())
        m_flow.advance();
    if (block.thresholdMm > 0 && m_flow.remaining() < block.thresholdMm - kEpsMm && !m_flow.atTop())
        m_flow.advance();
}

// Moves on to the next column (or page) until heightMm fits. Something taller than a column
// starts at the top of a column and is split from there.
void LayoutRun::Impl::Stream::moveToRoomFor(double heightMm)
{
    if (heightMm <= m_flow.remaining() + kEpsMm)
        return;
    if (heightMm <= m_flow.fullColumnHeight() + kEpsMm) {
        // At most one round of columns: a page whose reprinted headers leave less room than a fresh
        // column must not make pages without end.
        for (int i = 0; i < m_flow.columnsPerPage() && heightMm > m_flow.remaining() + kEpsMm; ++i)
            m_flow.advance();
    } else if (!m_flow.atTop()) {
        m_flow.advance();
    }
}

void LayoutRun::Impl::Stream::emitBlock(const Block& block)
{
    if (!m_buffering) {
        flowPlace(block);
        return;
    }
    if (m_bufferCount == m_buffer.size())
        m_buffer.emplace_back();
    m_buffer[m_bufferCount++] = block;
    m_bufferHeightMm += block.heightMm;
    if (m_bufferHeightMm > m_flow.fullColumnHeight() + kEpsMm)
        flushOverflow();
}

// The whole keep-together group is known: place it here, or whole at the top of the next column.
void LayoutRun::Impl::Stream::flushKeep()
{
    m_buffering = false;
    if (m_bufferCount == 0)
        return;
    applyBreak(m_buffer[0]);
    moveToRoomFor(m_bufferHeightMm);
    for (size_t i = 0; i < m_bufferCount; ++i)
        flowPlace(m_buffer[i]);
    m_bufferCount = 0;
    m_bufferHeightMm = 0;
}

// The group is taller than any column: it starts at the top of a column and flows on.
void LayoutRun::Impl::Stream::flushOverflow()
{
    m_buffering = false;
    if (m_bufferCount == 0)
        return;
    if (!m_flow.atTop())
        m_flow.advance();
    for (size_t i = 0; i < m_bufferCount; ++i)
        flowPlace(m_buffer[i]);
    m_bufferCount = 0;
    m_bufferHeightMm = 0;
}

void LayoutRun::Impl::Stream::reprint()
{
    for (size_t i = 0; i < m_states.size(); ++i) {
        GroupState& s = m_states[i];
        if (s.active && s.headerPlaced && m_groups[int(i)]->reprintOnSubsequentPage()) {
            // A group's rows may differ in fields other than the break field: the header shows the row
            // that continues here. While the group's footer is laid out the pipeline is already on the
            // next group's row, so the header last shown is repeated.
            if (int(i) < m_closingFrom) {
                Group* g = m_groups[int(i)];
                g->header()->raiseBeforePrint();
                m_impl.render(g->header(), m_pipeline, s.header);
                s.header.headerLevel = int(i);
            }
            m_impl.place(s.header, m_flow.xMm, m_flow.yMm);
            m_flow.yMm += s.header.heightMm;
            m_flow.placed();
        }
    }
}

void LayoutRun::Impl::Stream::openGroup(int level)
{
    Group* g = m_groups[level];
    GroupState& s = m_states[size_t(level)];
    s.value = groupPipeline(level)->fieldText(g->breakFieldName());
    s.active = true;
    s.headerPlaced = false;
    if (g->keepTogether() && !m_buffering) {
        m_buffering = true;
        m_bufferLevel = level;
        m_bufferCount = 0;
        m_bufferHeightMm = 0;
    }
    g->header()->raiseBeforePrint();
    m_impl.render(g->header(), m_pipeline, s.header);
    s.header.headerLevel = level;
    s.header.breakBefore = g->newPage();
    s.header.thresholdMm = g->newPageThresholdMm();
    emitBlock(s.header);
}

void LayoutRun::Impl::Stream::closeGroups(int downToLevel)
{
    m_closingFrom = downToLevel;
    const auto closed = qScopeGuard([this] { m_closingFrom = INT_MAX; });
    for (int level = int(m_groups.size()) - 1; level >= downToLevel; --level) {
        GroupState& s = m_states[size_t(level)];
        if (!s.active)
            continue;
        Band* footer = m_groups[level]->footer();
        if (footer->heightMm() > 0 || !footer->elements().empty()) {
            footer->raiseBeforePrint();
            m_impl.render(footer, m_pipeline, m_block);
            emitBlock(m_block);
        }
        if (m_buffering && m_bufferLevel == level)
            flushKeep();
        s.active = false;
        s.headerPlaced = false;
    }
}

Task LayoutRun::Impl::Stream::run()
{
    if (!m_pipeline)
        co_return;
    m_pipeline->open();
    m_pipeline->first();
    bool firstRow = true;
    const int groupCount = int(m_groups.size());
    while (!m_pipeline->eof()) {
        int level = groupCount;
        for (int i = 0; i < groupCount; ++i) {
            if (firstRow || groupPipeline(i)->fieldText(m_groups[i]->breakFieldName()) != m_states[size_t(i)].value) {
                level = i;
                break;
            }
        }
        if (!firstRow)
            closeGroups(level);
        for (int i = level; i < groupCount; ++i)
            openGroup(i);

        m_detail->raiseBeforePrint();
        m_impl.render(m_detail, m_pipeline, m_block);
        if (SubReport* sub = m_block.subReport) {
            // A band holding a sub-report cannot be kept together: it flows from here.
            if (m_buffering)
                flushOverflow();
            flowPlace(m_block);
            const int startPage = m_impl.pageNumber;
            const double bandBottom = m_flow.yMm;
            const double bandTop = bandBottom - m_block.heightMm;
            ColumnFlow columns(m_flow, m_flow.xMm + sub->leftMm(), bandTop + sub->topMm(), sub->columns(),
                               sub->columnWidthMm());
            {
                Stream inner(m_impl, sub->pipeline(), sub->groups(), sub->detail(), columns);
                Task task = inner.run();
                while (task.resume())
                    co_yield 0;
            }
            double end = columns.maxYMm;
            if (m_impl.pageNumber == startPage)
                end = std::max(end, bandBottom);
            // The column flow may have moved the page on; its onAdvance pointed at this stream.
            m_flow.onAdvance = [this] { reprint(); };
            m_flow.yMm = std::max(m_flow.yMm, end);
            m_flow.placed();
        } else {
            emitBlock(m_block);
        }
        co_yield 0;
        m_pipeline->next();
        firstRow = false;
    }
    closeGroups(0);
    if (m_buffering)
        flushKeep();
}

// ---- Report -----------------------------------------------------------------------------------

Task LayoutRun::Impl::runReport()
{
    report.raiseBeforePrint();
    DataPipeline* pipeline = report.dataPipeline();
    if (pipeline)
        pipeline->open();
    if (pipeline)
        pipeline->first();
    if (!pipeline || pipeline->eof()) {
        doc.appendPage(); // no data: one blank page
        pendingPageNode = 0;
        flushPageNode();
        co_return;
    }
    pageFlow = std::make_unique<PageFlow>(*this);
    mainStream = std::make_unique<Stream>(*this, pipeline, report.groups(), report.detail(), *pageFlow);
    startPage();
    {
        Task rows = mainStream->run();
        while (rows.resume())
            co_yield 0;
    }
    Band* summary = report.summary();
    if (summary->isVisible() && (summary->heightMm() > 0 || !summary->elements().empty())) {
        summary->raiseBeforePrint();
        render(summary, pipeline, scratch);
        mainStream->flowPlace(scratch);
    }
    flushPageNode();
}

} // namespace korva::report

namespace korva::report {

LayoutRun::LayoutRun(Report& report)
    : m_document(std::make_shared<Document>(report.pageWidthMm(), report.pageHeightMm()))
{
    m_impl = std::make_unique<Impl>(report, *m_document);
    m_impl->task = m_impl->runReport();
}

LayoutRun::~LayoutRun() = default;

bool LayoutRun::step(int budgetMs, int untilFinishedPages)
{
    if (m_finished)
        return true;
    QElapsedTimer timer;
    timer.start();
    try {
        for (unsigned count = 1;; ++count) {
            if (!m_impl->task.resume()) {
                m_finished = true;
                m_document->setComplete(true);
                m_impl.reset();
                return true;
            }
            if (untilFinishedPages > 0 && m_document->finishedPageCount() >= untilFinishedPages)
                return false;
            if ((count & 31) == 0 && timer.elapsed() >= budgetMs)
                return false;
        }
    } catch (...) {
        m_finished = true;
        m_impl->flushPageNode();
        m_document->setComplete(true);
        m_impl.reset();
        throw;
    }
}

void LayoutRun::runToEnd()
{
    while (!step(1000)) {}
}

void LayoutRun::cancel()
{
    if (m_finished)
        return;
    m_cancelled = true;
    m_finished = true;
    m_impl->flushPageNode();
    m_impl.reset();
    m_document->setComplete(true);
}

} // namespace korva::report
