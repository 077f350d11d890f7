/*
 * Builds the SQL texts for the error form and the inconsistency list without running them. The
 * function and procedure calls get their syntax from the Dialect passed in, while the delete and
 * the list are fixed text.
 */
#include "errors/ErrorFormSql.h"

#include "session/db/Dialect.h"

namespace korva::errors {

QString friendlyMessageSql(const Dialect& dialect)
{
    // The alias gives the column a fixed name whatever expression the dialect returns.
    return QStringLiteral("select ")
        + dialect.functionCallExpr(QStringLiteral("korva.pkg_erro.mensagem_erro"), {QStringLiteral(":1")})
        + QStringLiteral(" mensagem");
}

QString recordInconsistenciesSql(const Dialect& dialect)
{
    return dialect.callProcedureSql(QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia"));
}

QString resetInconsistenciesSql(const Dialect& dialect)
{
    return dialect.callProcedureSql(QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia"));
}

QString deleteInconsistenciesSql()
{
    return QStringLiteral("delete from korva_fis.inconsistencia_contabilizacao");
}

QStringList inconsistencyListStatement()
{
    // One element per line. Joining them needs white space between, or the table alias "i" would
    // run into "order by". The descricao column adds the first 250 characters beside the full
    // descricao_erro from i.*.
    return {QStringLiteral("select i.*,"),
            QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
            QStringLiteral("order by i.data,"),
            QStringLiteral("         i.especie"),
            QStringLiteral(" ")};
}

} // namespace korva::errors
