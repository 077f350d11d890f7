/*
 * Runs small statements, each routine through a Query of its own that the unique_ptr frees on
 * return or exception. Where servers differ, the SQL comes from the session's dialect, and results
 * are mostly read by column name, so the aliases in the statements matter. ParametrosSessao alone
 * also changes data: it deletes the rows it hands over.
 */
#include "session/U_KORVA.h"

#include "session/Session.h"
#include "session/db/Database.h"
#include "session/db/Dialect.h"
#include "session/db/Query.h"

namespace korva {

namespace {

std::unique_ptr<Query> newQuery(Session& session)
{
    return std::make_unique<Query>(session);
}

} // namespace

QString NomeEmpresa(Session& session, double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    auto q = newQuery(session);
    q->setSqlText(QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q->setParamDouble(QStringLiteral("empresa"), codigoEmpresa);
    q->open();
    QString name = q->field(QStringLiteral("NOME")).asString();
    for (QChar& c : name) {
        // Only the 26 unaccented letters are shifted, so "São João" becomes "SãO JOãO".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return name;
}

std::unique_ptr<QImage> LogotipoEmpresa(Session& session)
{
    // The try block also covers the dialect call and the decoding, which is how every failure ends
    // as nullptr.
    try {
        auto q = newQuery(session);
        // The company function is called inside the WHERE clause, so the server finds the current
        // company and its logo in one statement.
        const QString current = session.dialect().functionCallExpr(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"));
        q->setSql({QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                   QStringLiteral(" WHERE CODIGO_EMPRESA = ") + current});
        q->open();
        if (q->isEmpty())
            return nullptr;
        const Field logo = q->field(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return nullptr;
        QVariant v = logo.value();
        // A value that does not arrive as bytes is taken as text and turned back into bytes, one
        // for each character up to U+00FF.
        const QByteArray data = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
        auto image = std::make_unique<QImage>();
        // No format is named, so Qt detects the image type from the data itself.
        if (!image->loadFromData(data))
            return nullptr;
        return image;
    } catch (...) {
        return nullptr;
    }
}

QString UsuarioBanco(Session& session)
{
    auto q = newQuery(session);
    q->setSqlText(session.dialect().currentUserSql());
    q->open();
    return q->field(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(Session& session, const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key)
{
    auto q = newQuery(session);
    // With table T, column NOME and key column ID the line reads "SELECT NOME FROM T WHERE ID =
    // :1". The pieces go in unquoted; only the key is bound.
    QStringList lines{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
                      + keyColumn + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition under the key test: "A = 1 OR B = 2" still
    // returns only rows with the wanted key.
    if (!condition.isEmpty())
        lines.append(QStringLiteral("AND (") + condition + QLatin1Char(')'));
    q->setSql(lines);
    // A whole-number key travels as that number, so that the server compares it with an integer
    // column as it is; any other key travels as text, and an empty text is NULL, as on the original
    // server.
    const int type = key.metaType().id();
    if (!key.isNull() && (type == QMetaType::Int || type == QMetaType::LongLong)) {
        q->setParam(QStringLiteral("1"), key);
    } else {
        // A null key and an empty text both bind NULL. In standard SQL "= NULL" matches no row, so
        // such a call normally ends with a null result.
        const QString text = key.isNull() ? QString() : key.toString();
        q->setParam(QStringLiteral("1"), text.isEmpty() ? QVariant() : QVariant(text));
    }
    q->open();
    if (q->isEmpty())
        return {};
    return q->field(0).value();
}

QVariant EmpresaAtual(Session& session)
{
    auto q = newQuery(session);
    // The alias fixes the name under which the value is read below, whatever expression the
    // dialect produces for the call.
    q->setSqlText(QStringLiteral("SELECT ")
                  + session.dialect().functionCallExpr(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"))
                  + QStringLiteral(" AS EMPRESA"));
    q->open();
    return QVariant(q->field(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor(Session& session)
{
    auto q = newQuery(session);
    q->setSqlText(session.dialect().serverTimeSql());
    q->open();
    // The dialect's statement has to name its column Data, because the value is fetched by that
    // name.
    const QDateTime now = q->field(QStringLiteral("Data")).asDateTime();
    q->close();
    return now;
}

QString ParametrosSessao(Session& session)
{
    auto q = newQuery(session);
    // substr instead of LIKE: the marker must match with case on every server, and "*" is no
    // wildcard anyway. Rows without n_value come last, as on the original server.
    q->setSql({QStringLiteral("select * from korva.korva_session where substr(name, 1, 5) = '*BDE*'"),
               QStringLiteral("order by case when n_value is null then 1 else 0 end, n_value")});
    q->open();
    QString text;
    while (!q->eof()) {
        QString name = q->field(QStringLiteral("name")).asString();
        // A row named "*BDE*USER NAME" with the value "ABC" becomes the line "USER NAME=ABC", the
        // form that Database::setParamsText splits again.
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text += name + QLatin1Char('=') + q->field(QStringLiteral("c_value")).asString() + QStringLiteral("\r\n");
        q->next();
    }
    // The condition has to stay the same as in the select above. The loop has already read to the
    // end, so no row is still wanted when the query takes its new statement.
    q->setSqlText(QStringLiteral("delete from korva.korva_session where substr(name, 1, 5) = '*BDE*'"));
    q->execSql();
    return text;
}

} // namespace korva
