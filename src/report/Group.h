#pragma once

#include <QObject>

namespace korva::report {

class Band;
class DataPipeline;

// A group of consecutive rows with the same value of a break field, with its header and footer
// bands. Without a pipeline of its own the group reads the pipeline of its report or sub-report.
class Group : public QObject {
    Q_OBJECT
public:
    explicit Group(QObject* parent, const QString& breakFieldName = {});

    QString breakFieldName() const { return m_breakField; }
    void setBreakFieldName(const QString& name) { m_breakField = name; }
    DataPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }

    Band* header() const { return m_header; }
    Band* footer() const { return m_footer; }

    // Every group starts on a new page (the first one on the first page).
    bool newPage() const { return m_newPage; }
    void setNewPage(bool v) { m_newPage = v; }
    // The header is printed again at the top of each following page (or column) of the group.
    bool reprintOnSubsequentPage() const { return m_reprint; }
    void setReprintOnSubsequentPage(bool v) { m_reprint = v; }
    // The group starts on a new page when less than this height (mm) remains; 0 = off.
    double newPageThresholdMm() const { return m_thresholdMm; }
    void setNewPageThresholdMm(double v) { m_thresholdMm = v; }
    // The group is not split across columns or pages when it fits in a whole column or page.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool v) { m_keepTogether = v; }

private:
    QString m_breakField;
    DataPipeline* m_pipeline = nullptr;
    Band* m_header;
    Band* m_footer;
    bool m_newPage = false;
    bool m_reprint = false;
    double m_thresholdMm = 0;
    bool m_keepTogether = false;
};

} // namespace korva::report
