#pragma once

#include "report/RowSource.h"

namespace korva {
class Query;
}

// The detail rows of one warehouse and chamber, as the report's detail pipeline reads them: either
// the detail query run for that pair alone, or that pair's run of rows inside the one statement
// over every pair (AddressingSql's detail stream, led by the pair's codes in its first two columns).
// Fields are those of the detail statement, at the same indexes in both cases. The queries are not
// owned.
class AddressingDetailRows : public korva::report::RowSource {
public:
    AddressingDetailRows(korva::Query* perPair, korva::Query* stream);

    // Back to the detail query, the stream's pairs forgotten (the stream was closed).
    void reset();
    // The rows of the detail query, opened for the pair by the caller.
    void showPerPair();
    // The stream's rows of (warehouse, chamber), which must be its current row or after it: the rows
    // of pairs before it are passed over. Returns false, and shows nothing, when the stream is already
    // past the start of that pair's rows (a pair chosen again, or out of order).
    bool showFromStream(double warehouse, double chamber);
    // Whether the stream is past every row of (warehouse, chamber) and of the pairs before it.
    bool streamPast(double warehouse, double chamber) const;

    bool isOpen() const override;
    void open() override;
    void first() override;
    void next() override;
    bool eof() const override;

    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    QString text(int field) const override;
    double number(int field) const override;

private:
    korva::Query* active() const;
    int column(int field) const;
    bool streamOnPair() const; // the stream's current row belongs to the pair shown

    korva::Query* m_perPair;
    korva::Query* m_stream;
    bool m_fromStream = false;
    double m_warehouse = 0;
    double m_chamber = 0;
    bool m_started = false; // a row of the pair shown was passed: the pair cannot be read again
    // The pair whose rows the stream reached last: a pair at or before it has none left there.
    bool m_streamUsed = false;
    double m_lastWarehouse = 0;
    double m_lastChamber = 0;
};
