#pragma once

// A small host database with every stock case the addressing report distinguishes. Written in SQL
// that both backends accept.

#include "support/TestDatabases.h"

#include <QStringList>

namespace korva::test {

inline void insertAddressingFixture(const ScratchDatabase& db)
{
    const QStringList statements = {
        // 5 and 7 share a name and follow each other in code order; 3 has only inactive addresses.
        QStringLiteral("INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, ativo) VALUES "
                       "(5, 'Central', 1), (7, 'Central', 1), (9, 'Ânfora', 1), (3, 'Sem Ativos', 0)"),
        QStringLiteral(
            "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao, numero_camara, ativo) VALUES "
            "(1, 10, 'Câmara Fria 1', 1, 1), (2, 20, 'câmara 2', 2, 1), (3, 30, 'Túnel', 3, 1), "
            "(4, 40, 'Vazia', 4, 0)"),
        QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, descricao) VALUES "
                       "(1, 'PICANHA'), (2, 'Ácem'), (3, 'Acem'), (4, 'alcatra'), (5, 'MOCOTO'), (6, '')"),
        // Warehouse 5, chamber 10:
        //  A-01 mixed pallet + MOCOTO pallet + Acem label; A-02 empty (a label of an unknown product);
        //  A-03 PICANHA on two pallets and three labels; A-04 only a shipped and a cancelled lot;
        //  A-05 a pallet without product and one of an unknown product; A-06 inactive;
        //  A-07 labels not released for entry / released for exit / not a carcass;
        //  B-01 and B-02 share the search code B01, only B-01 holds stock.
        QStringLiteral("INSERT INTO korva_mat.endereco_almoxarifado "
                       "(id_endereco_almoxarifado, id_camara, codigo_almoxarifado, busca, descricao, ativo) VALUES "
                       "(1, 1, 5, 'A01', 'A-01', 1), (2, 1, 5, 'A02', 'A-02', 1), (3, 1, 5, 'A03', 'A-03', 1), "
                       "(4, 1, 5, 'A04', 'A-04', 1), (5, 1, 5, 'A05', 'A-05', 1), (6, 1, 5, 'A06', 'A-06', 0), "
                       "(7, 1, 5, 'A07', 'A-07', 1), (8, 1, 5, 'B01', 'B-01', 1), (9, 1, 5, 'B01', 'B-02', 1), "
                       "(10, 2, 5, 'C01', 'c-01', 1), (11, 2, 5, 'C02', 'Ç-02', 1), (12, 1, 7, 'X01', 'X-01', 1), "
                       "(13, 3, 9, 'Z01', 'Z-01', 1), (14, 3, 3, 'Q01', 'Q-01', 0), (15, 4, 9, 'V01', 'V-01', 0)"),
        QStringLiteral(
            "INSERT INTO korva_pcp.pallet (id_pallet, id_endereco_almoxarifado, sequencial_produto, tipo) VALUES "
            "(1, 1, NULL, 'M'), (2, 1, 5, 'N'), (3, 3, 1, 'N'), (4, 3, 1, 'N'), (5, 4, 2, 'N'), "
            "(6, 4, 3, 'N'), (7, 5, NULL, 'N'), (8, 5, 99, 'N'), (9, 8, 4, 'N'), (10, 10, 2, 'N'), "
            "(11, 10, 3, 'N'), (12, 11, 4, 'N'), (13, 10, 6, 'N'), (14, 6, 1, 'N')"),
        QStringLiteral(
            "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_pallet, expedido, cancelado, quantidade) VALUES "
            "(1, 1, 0, 0, 1), (2, 2, 0, 0, 1), (3, 3, 0, 0, 1), (4, 4, 0, 0, 1), (5, 5, 1, 0, 1), "
            "(6, 6, 0, 1, 1), (7, 7, 0, 0, 1), (8, 8, 0, 0, 1), (9, 9, 0, 0, 1), (10, 10, 0, 0, 1), "
            "(11, 11, 0, 0, 1), (12, 12, 0, 0, 1), (13, 13, 0, 0, 1), (14, 3, 0, 0, 1), (15, 14, 0, 0, 1)"),
        QStringLiteral("INSERT INTO korva.posicao_etiqueta (id_etiqueta, id_camara, id_endereco_almoxarifado, "
                       "codigo_almoxarifado, sequencial_produto, tipo, liberado_saida, liberado_entrada) VALUES "
                       "(1, 1, 3, 5, 1, 'G', 0, 1), (2, 1, 3, 5, 1, 'G', 0, 1), (3, 1, 3, 5, 1, 'G', 0, 1), "
                       "(4, 1, 7, 5, 4, 'G', 0, 0), (5, 1, 7, 5, 4, 'G', 1, 1), (6, 1, 7, 5, 4, 'X', 0, 1), "
                       "(7, 1, 2, 5, 99, 'G', 0, 1), (8, 1, 1, 5, 3, 'G', 0, 1)"),
    };
    for (const QString& sql : statements)
        db.exec(sql);
}

} // namespace korva::test
