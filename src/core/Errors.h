#pragma once

#include <QString>
#include <stdexcept>

namespace korva {

// Base of every failure the module raises itself. The message is kept as a QString so that
// Portuguese texts survive untouched; what() gives it in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A statement or connection failure; the message is the driver's own text.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// A value that could not be converted (text to number, number out of range, ...).
class ConversionError : public Error {
public:
    using Error::Error;
};

// The silent end of a user action: caught by the event guard and never shown.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Text of any exception, for the error presentation.
QString exceptionMessage(std::exception_ptr error);

} // namespace korva
