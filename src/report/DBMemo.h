#pragma once

#include "report/DBText.h"

namespace korva::report {

// Multi-line text from a data field, word-wrapped to the element's width. It grows downwards
// with its text and stretches its band when the band is stretchable.
class DBMemo : public DBText {
    Q_OBJECT
public:
    explicit DBMemo(Band* band, const QString& name = {}, const QString& fieldName = {});
    void accept(ElementVisitor& visitor) override;
};

} // namespace korva::report
