#include "reports/addressing/AddressingSql.h"

#include "core/Errors.h"
#include "session/db/Query.h"

#include <charconv>
#include <cmath>

namespace korva::addressing {

// Each (warehouse, chamber) pair is probed for an active address through the index on the
// address's warehouse and chamber, rather than grouping every address of the warehouses: the first
// page of a preview then does not wait for a scan of all addresses. The OFFSET keeps PostgreSQL from
// turning the probe into a join that reads every active address.
QStringList masterStatement()
{
    return {
        QStringLiteral("SELECT X.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       X.DESCRICAO_ALMOXARIFADO,"),
        QStringLiteral("       X.CODIGO_CAMARA,"),
        QStringLiteral("       X.DESCRICAO_CAMARA,"),
        QStringLiteral("       X.P_ALMOXARIFADO,"),
        QStringLiteral("       X.P_CAMARA"),
        QStringLiteral("  FROM (SELECT AL.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("               AL.NOME DESCRICAO_ALMOXARIFADO,"),
        QStringLiteral("               CA.CODIGO_CAMARA,"),
        QStringLiteral("               CA.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("               CASE WHEN CAST(:ALMOXARIFADO AS DOUBLE PRECISION) = 0 THEN '<Todos>'"),
        QStringLiteral("                    ELSE CAST(AL.CODIGO_ALMOXARIFADO AS VARCHAR(20)) || ' - ' || AL.NOME"),
        QStringLiteral("               END P_ALMOXARIFADO,"),
        QStringLiteral("               CASE WHEN CAST(:CAMARA AS DOUBLE PRECISION) = 0 THEN '<Todas>'"),
        QStringLiteral("                    ELSE CAST(CA.CODIGO_CAMARA AS VARCHAR(20)) || ' - ' || CA.DESCRICAO"),
        QStringLiteral("               END P_CAMARA"),
        QStringLiteral("          FROM KORVA_MAT.ALMOXARIFADO AL"),
        QStringLiteral("         CROSS JOIN KORVA_MAT.CAMARA CA"),
        QStringLiteral("         WHERE (CAST(:ALMOXARIFADO AS DOUBLE PRECISION) = 0"),
        QStringLiteral("                OR AL.CODIGO_ALMOXARIFADO = CAST(:ALMOXARIFADO AS DOUBLE PRECISION))"),
        QStringLiteral("           AND (CAST(:CAMARA AS DOUBLE PRECISION) = 0"),
        QStringLiteral("                OR CA.CODIGO_CAMARA = CAST(:CAMARA AS DOUBLE PRECISION))"),
        QStringLiteral("           AND EXISTS (SELECT 1"),
        QStringLiteral("                         FROM KORVA_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral("                        WHERE EA.CODIGO_ALMOXARIFADO = AL.CODIGO_ALMOXARIFADO"),
        QStringLiteral("                          AND EA.ID_CAMARA = CA.ID_CAMARA"),
        QStringLiteral("                          AND EA.ATIVO = 1"),
        QStringLiteral("                        LIMIT 1 OFFSET 0)"),
        QStringLiteral("       ) X"),
        QStringLiteral(" GROUP BY X.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("          X.DESCRICAO_ALMOXARIFADO,"),
        QStringLiteral("          X.CODIGO_CAMARA,"),
        QStringLiteral("          X.DESCRICAO_CAMARA,"),
        QStringLiteral("          X.P_ALMOXARIFADO,"),
        QStringLiteral("          X.P_CAMARA"),
        QStringLiteral(" ORDER BY X.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("          X.CODIGO_CAMARA"),
    };
}

// The address list EN is outer-joined to the stock rows X1 on the address search code (BUSCA) alone,
// as the host's own reports do: when two addresses of a chamber share a search code, each of them
// takes the stock rows (and the description) of both. Empty texts count as missing, as they do on
// the host's Oracle database, so a stocked row without a product shows EN's "-" (written as CASE
// rather than COALESCE(NULLIF(...)): SQLite runs NULLIF as a function call that copies its text, on
// every row). The parameters come from the master row's integer codes; comparing integers with
// integers keeps the indexes usable.
// Duplicates of either stock branch are removed once, by the outer grouping on all five columns; the
// grouping lists its columns in the order of the sort, so one sort serves both.
QStringList detailStatement()
{
    return {
        QStringLiteral("SELECT X2.CODIGO_CAMARA,"),
        QStringLiteral("       X2.DESCRICAO_CAMARA,"),
        QStringLiteral("       X2.CODIGO_ENDERECAMENTO,"),
        QStringLiteral("       X2.DESCRICAO_ENDERECO,"),
        QStringLiteral("       X2.DESCRICAO_PRODUTO"),
        QStringLiteral("  FROM (SELECT COALESCE(X1.CODIGO_CAMARA, EN.CODIGO_CAMARA) CODIGO_CAMARA,"),
        QStringLiteral("               CASE WHEN X1.DESCRICAO_CAMARA <> '' THEN X1.DESCRICAO_CAMARA"),
        QStringLiteral("                    ELSE EN.DESCRICAO_CAMARA END DESCRICAO_CAMARA,"),
        QStringLiteral("               CASE WHEN X1.CODIGO_ENDERECAMENTO <> '' THEN X1.CODIGO_ENDERECAMENTO"),
        QStringLiteral("                    ELSE EN.CODIGO_ENDERECAMENTO END CODIGO_ENDERECAMENTO,"),
        QStringLiteral("               CASE WHEN X1.DESCRICAO_ENDERECO <> '' THEN X1.DESCRICAO_ENDERECO"),
        QStringLiteral("                    ELSE EN.DESCRICAO_ENDERECO END DESCRICAO_ENDERECO,"),
        QStringLiteral("               CASE WHEN X1.DESCRICAO_PRODUTO <> '' THEN X1.DESCRICAO_PRODUTO"),
        QStringLiteral("                    ELSE EN.DESCRICAO_PRODUTO END DESCRICAO_PRODUTO"),
        QStringLiteral("          FROM (SELECT CA.CODIGO_CAMARA, -- every active address of the warehouse and chamber"),
        QStringLiteral("                       CA.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("                       EA.BUSCA CODIGO_ENDERECAMENTO,"),
        QStringLiteral("                       EA.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral("                       '-' DESCRICAO_PRODUTO"),
        QStringLiteral("                  FROM KORVA_MAT.CAMARA CA"),
        QStringLiteral("                  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_CAMARA = CA.ID_CAMARA"),
        QStringLiteral("                 WHERE EA.ATIVO = 1"),
        QStringLiteral(
            "                   AND EA.CODIGO_ALMOXARIFADO = CAST(CAST(:ALMOXARIFADO AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("                   AND CA.CODIGO_CAMARA = CAST(CAST(:CAMARA AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("               ) EN"),
        QStringLiteral("          LEFT JOIN"),
        QStringLiteral("               (SELECT CA.CODIGO_CAMARA, -- pallets"),
        QStringLiteral("                       CA.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("                       EA.BUSCA CODIGO_ENDERECAMENTO,"),
        QStringLiteral("                       EA.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral(
            "                       CASE WHEN PA.TIPO = 'M' THEN 'Misto' ELSE PR.DESCRICAO END DESCRICAO_PRODUTO"),
        QStringLiteral("                  FROM KORVA_PCP.LOTE_ENTRADA L"),
        QStringLiteral("                  JOIN KORVA_PCP.PALLET PA ON PA.ID_PALLET = L.ID_PALLET"),
        QStringLiteral("                  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = "
                       "PA.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("                  JOIN KORVA_MAT.CAMARA CA ON CA.ID_CAMARA = EA.ID_CAMARA"),
        QStringLiteral(
            "                  LEFT JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                 WHERE L.EXPEDIDO = 0"),
        QStringLiteral("                   AND L.CANCELADO = 0"),
        QStringLiteral("                   AND EA.ATIVO = 1"),
        QStringLiteral(
            "                   AND EA.CODIGO_ALMOXARIFADO = CAST(CAST(:ALMOXARIFADO AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("                   AND CA.CODIGO_CAMARA = CAST(CAST(:CAMARA AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("                UNION ALL"),
        QStringLiteral("                SELECT CA.CODIGO_CAMARA, -- carcasses"),
        QStringLiteral("                       CA.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("                       EA.BUSCA CODIGO_ENDERECAMENTO,"),
        QStringLiteral("                       EA.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral("                       PR.DESCRICAO DESCRICAO_PRODUTO"),
        QStringLiteral("                  FROM KORVA.V_POSICAO_ETIQUETA V"),
        QStringLiteral("                  JOIN KORVA_MAT.CAMARA CA ON CA.ID_CAMARA = V.ID_CAMARA"),
        QStringLiteral("                  JOIN KORVA_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = "
                       "V.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("                  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = V.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                 WHERE V.TIPO = 'G'"),
        QStringLiteral("                   AND V.LIBERADO_SAIDA = 0"),
        QStringLiteral("                   AND V.LIBERADO_ENTRADA = 1"),
        QStringLiteral("                   AND EA.ATIVO = 1"),
        QStringLiteral(
            "                   AND V.CODIGO_ALMOXARIFADO = CAST(CAST(:ALMOXARIFADO AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("                   AND CA.CODIGO_CAMARA = CAST(CAST(:CAMARA AS DOUBLE PRECISION) AS BIGINT)"),
        QStringLiteral("               ) X1 ON X1.CODIGO_ENDERECAMENTO = NULLIF(EN.CODIGO_ENDERECAMENTO, '')"),
        QStringLiteral("       ) X2"),
        QStringLiteral(" GROUP BY X2.DESCRICAO_ENDERECO,"),
        QStringLiteral("          X2.DESCRICAO_PRODUTO,"),
        QStringLiteral("          X2.CODIGO_ENDERECAMENTO,"),
        QStringLiteral("          X2.DESCRICAO_CAMARA,"),
        QStringLiteral("          X2.CODIGO_CAMARA"),
        QStringLiteral(" ORDER BY X2.DESCRICAO_ENDERECO,"),
        QStringLiteral("          X2.DESCRICAO_PRODUTO,"),
        QStringLiteral("          X2.CODIGO_ENDERECAMENTO,"),
        QStringLiteral("          X2.DESCRICAO_CAMARA,"),
        QStringLiteral("          X2.CODIGO_CAMARA"),
    };
}

QStringList detailStreamStatement()
{
    // Built from the two statements themselves, so that its rows cannot drift from theirs.
    QStringList lines = {
        QStringLiteral("SELECT M.CODIGO_ALMOXARIFADO M_ALMOXARIFADO,"),
        QStringLiteral("       M.CODIGO_CAMARA M_CAMARA,"),
        QStringLiteral("       D.CODIGO_CAMARA,"),
        QStringLiteral("       D.DESCRICAO_CAMARA,"),
        QStringLiteral("       D.CODIGO_ENDERECAMENTO,"),
        QStringLiteral("       D.DESCRICAO_ENDERECO,"),
        QStringLiteral("       D.DESCRICAO_PRODUTO"),
        QStringLiteral("  FROM ("),
    };
    lines += masterStatement();
    lines += QStringLiteral("       ) M");
    lines += QStringLiteral(" CROSS JOIN LATERAL (");
    // The detail's own ORDER BY is restated below, after the master's codes: the server then sorts
    // each master row's rows alone, as they come, rather than all of them before the first one.
    for (QString line : detailStatement()) {
        if (line.startsWith(QLatin1String(" ORDER BY")))
            break;
        line.replace(QLatin1String("CAST(CAST(:ALMOXARIFADO AS DOUBLE PRECISION) AS BIGINT)"),
                     QLatin1String("M.CODIGO_ALMOXARIFADO"));
        line.replace(QLatin1String("CAST(CAST(:CAMARA AS DOUBLE PRECISION) AS BIGINT)"),
                     QLatin1String("M.CODIGO_CAMARA"));
        lines += line;
    }
    lines += QStringList{
        QStringLiteral("       ) D"),
        QStringLiteral(" ORDER BY M.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("          M.CODIGO_CAMARA,"),
        QStringLiteral("          D.DESCRICAO_ENDERECO,"),
        QStringLiteral("          D.DESCRICAO_PRODUTO,"),
        QStringLiteral("          D.CODIGO_ENDERECAMENTO,"),
        QStringLiteral("          D.DESCRICAO_CAMARA,"),
        QStringLiteral("          D.CODIGO_CAMARA"),
    };
    return lines;
}

QString warehouseLookupSql()
{
    return QStringLiteral(
        "SELECT codigo_almoxarifado \"Código\", nome \"Nome\" , ativo FROM korva_mat.almoxarifado order by nome");
}

QString chamberLookupSql(double warehouse)
{
    const QString w = plainDecimal(warehouse);
    return QStringLiteral("SELECT DISTINCT C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\" , "
                          "c.numero_camara \"Número Câmara\" , c.ativo   "
                          "FROM KORVA_MAT.CAMARA C, KORVA_MAT.ENDERECO_ALMOXARIFADO E "
                          "WHERE C.ID_CAMARA = E.ID_CAMARA   "
                          "AND E.CODIGO_ALMOXARIFADO = CASE WHEN %1 = 0 THEN E.CODIGO_ALMOXARIFADO ELSE %1 END "
                          "ORDER BY C.DESCRICAO")
        .arg(w);
}

QStringList chamberValidationStatement()
{
    return {
        QStringLiteral("SELECT DISTINCT C.DESCRICAO                                  "),
        QStringLiteral("  FROM KORVA_MAT.CAMARA C, KORVA_MAT.ENDERECO_ALMOXARIFADO E "),
        QStringLiteral(" WHERE C.ID_CAMARA = E.ID_CAMARA                             "),
        QStringLiteral("   AND E.CODIGO_ALMOXARIFADO = CASE WHEN CAST(:ALMOXARIFADO AS DOUBLE PRECISION) = 0"
                       " THEN E.CODIGO_ALMOXARIFADO ELSE CAST(:ALMOXARIFADO AS DOUBLE PRECISION) END"),
        QStringLiteral("   AND C.CODIGO_CAMARA = CAST(:CAMARA AS DOUBLE PRECISION)    "),
    };
}

std::optional<QString> chamberDescription(Session& session, double warehouse, qint32 chamber)
{
    Query query(session);
    query.setSql(chamberValidationStatement());
    query.setParamDouble(QStringLiteral("ALMOXARIFADO"), warehouse);
    query.setParam(QStringLiteral("CAMARA"), QVariant(chamber));
    query.open();
    if (query.eof())
        return std::nullopt;
    return query.field(QStringLiteral("DESCRICAO")).asString();
}

QString plainDecimal(double value)
{
    if (!std::isfinite(value))
        throw ConversionError(QStringLiteral("Invalid floating point value"));
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Shortest text that reads back as the same double, in fixed notation (no exponent).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        throw ConversionError(QStringLiteral("Invalid floating point value"));
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace korva::addressing
