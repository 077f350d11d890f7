#pragma once

#include <QMetaType>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <deque>
#include <vector>

namespace korva {

// A statement sent on the connection without waiting for its result, so that the server works on it
// while the caller does something else; its result is read later, whole. The values are those the
// driver would give (same types, same nulls), or the result asks to be run again through the driver.
// While the result is not read, the connection is busy: any other statement on it must first settle
// this one. Destroyed unread, the statement is stopped at the server where it runs in a transaction of
// its own, and what it sent is dropped.
class StatementAhead {
public:
    enum class Outcome {
        Rows,     // names, types and rows hold the result
        Failed,   // error tells the failure, as the driver would
        RunAgain, // the result is not at hand (read by another statement, a column of a type not
                  // converted here, the connection gone): run the statement through the driver
    };
    struct Result {
        Outcome outcome = Outcome::RunAgain;
        std::vector<QString> names;
        std::vector<QMetaType::Type> types;
        std::deque<std::vector<QVariant>> rows; // a null reads as an invalid QVariant
        QSqlError error;
    };

    virtual ~StatementAhead() = default;

    // Waits for the whole result and keeps it, leaving the connection free for the next statement.
    virtual void settle() = 0;
    // Settles, and hands the result over (once).
    virtual Result take() = 0;
};

} // namespace korva
