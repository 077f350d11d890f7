#pragma once

#include "report/Element.h"

namespace korva::report {

class DataPipeline;

// A data field of the current row in a fixed box, aligned inside it; text that does not fit the
// box is cut. Without a pipeline of its own it reads the pipeline of the report (or sub-report)
// that prints its band.
class DBText : public Element {
    Q_OBJECT
public:
    explicit DBText(Band* band, const QString& name = {}, const QString& fieldName = {});
    void accept(ElementVisitor& visitor) override;

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name) { m_fieldName = name; }
    DataPipeline* pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline* pipeline) { m_pipeline = pipeline; }

private:
    QString m_fieldName;
    DataPipeline* m_pipeline = nullptr;
};

} // namespace korva::report
