/*
 * Turns a stored exception into text by rethrowing it and catching by type.
 */
#include "core/Errors.h"

namespace korva {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{}

QString exceptionMessage(std::exception_ptr error)
{
    // Error comes before its base std::exception, so its QString is used directly. A null pointer
    // gives an empty text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
    return {};
}

} // namespace korva
