SELECT G.SIF,
       G.DESCRICAO_LINHA,
       G.TOTAL_ABATIDO,
       G.DATA_ABATE,
       G.ID_LINHA_PRODUCAO,
       G.DATA_FECHAMENTO_CAMARA,
       G.DATA,
       G.ID_CAMARA,
       G.NUMERO_CAMARA,
       G.CAMARA,
       G.DESC_MATURACAO,
       G.USUARIO,
       G.DESCRICAOFILTROCAMARA,
       COUNT(*) TOTAL_CAMARA
  FROM ( SELECT 'Serviço de Inspeção Federal - ' ||
                CASE WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
                     THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
                     ELSE NVL(EMP.SIF, '') || ' - ' ||
                          NVL(LP.LOCAL_PRODUCAO, NVL(EMP.CIDADE, '') || '-' || NVL(EMP.UF, ''))
                END SIF,
                TO_CHAR(LP.ID_LINHA_PRODUCAO) || ' - ' || NVL(LP.DESCRICAO, '') DESCRICAO_LINHA,
                K.TOTAL_ABATIDO,
                S.DATA_LOTE DATA_ABATE,
                LP.ID_LINHA_PRODUCAO,
                H.DATA_FECHAMENTO_CAMARA,
                NVL(H.DATA_FECHAMENTO_CAMARA, K.AGORA) DATA,
                C.ID_CAMARA,
                C.NUMERO_CAMARA,
                TO_CHAR(C.NUMERO_CAMARA) || ' - ' || NVL(C.DESCRICAO, '') CAMARA,
                CASE WHEN H.MATURACAO = 1 THEN 'MATURAÇÃO' ELSE 'SEM MATURAÇÃO' END DESC_MATURACAO,
                K.USUARIO,
                F.DESCRICAOFILTROCAMARA
           FROM ( -- band A side of every carcass record
                  SELECT OC.CODIGO_EMPRESA,
                         L.SEQUENCIA SEQ_LOTE,
                         L.DATA DATA_LOTE,
                         R.ID_ENDERECO_ALMOXARIFADO ID_ENDERECO,
                         COALESCE(R.PROCEDENCIA_CAMARA, R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE) ID_DESTINO
                    FROM VORNA_PEC.REGISTRO_ABATE R
                    JOIN VORNA_PEC.LOTE_ABATE L
                      ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                    JOIN VORNA_PEC.ORDEM_COMPRA_GADO OC
                      ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   WHERE R.DATA_ABATE = :DATA_ABATE
                     AND OC.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
                  UNION ALL
                  -- band B side, with or without band mode; its address falls back to the band A address
                  SELECT OC.CODIGO_EMPRESA,
                         L.SEQUENCIA SEQ_LOTE,
                         L.DATA DATA_LOTE,
                         NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO) ID_ENDERECO,
                         COALESCE(R.PROCEDENCIA_CAMARA_B, R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE) ID_DESTINO
                    FROM VORNA_PEC.REGISTRO_ABATE R
                    JOIN VORNA_PEC.LOTE_ABATE L
                      ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                    JOIN VORNA_PEC.ORDEM_COMPRA_GADO OC
                      ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
                   WHERE R.DATA_ABATE = :DATA_ABATE
                     AND OC.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO ) S
           JOIN VORNA_PCP.LINHA_PRODUCAO LP
             ON LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           JOIN VORNA_FIS.EMPRESA EMP
             ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
            AND EMP.CODIGO_EMPRESA = S.CODIGO_EMPRESA
           JOIN VORNA_MAT.ENDERECO_ALMOXARIFADO E
             ON E.ID_ENDERECO_ALMOXARIFADO = S.ID_ENDERECO
           JOIN VORNA_MAT.CAMARA C
             ON C.ID_CAMARA = E.ID_CAMARA
           JOIN VORNA_PEC.DESTINO_ABATE DA
             ON DA.ID_DESTINO_ABATE = S.ID_DESTINO
           LEFT JOIN VORNA_PEC.HISTORICO_ABERTURA_CAMARA H
             ON H.ID_CAMARA = C.ID_CAMARA
            AND H.DATA_ABATE = :DATA_ABATE
          -- Values of the whole run, aggregated over the one row of DUAL so that every
          -- database evaluates them once and not once per side.
          CROSS JOIN ( SELECT MAX(VORNA_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE)) TOTAL_ABATIDO,
                              MAX(TRIM(USER)) USUARIO,
                              MAX(SYSDATE) AGORA
                         FROM DUAL ) K
          CROSS JOIN ( SELECT NVL(SUBSTR(LISTAGG(TO_CHAR(CI.NUMERO), ',') WITHIN GROUP (ORDER BY CI.NUMERO), 1, 160), '<Todas>') DESCRICAOFILTROCAMARA
                         FROM VORNA.CLAUSULA_IN CI
                        WHERE CI.CHAVE = 1 ) F
          WHERE C.ATIVO = 1
            AND C.TIPO_CAMARA = 'C'
            AND ( NOT EXISTS ( SELECT 1 FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 1 )
                  OR C.CODIGO_CAMARA IN ( SELECT CI.NUMERO FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 1 ) )
            AND ( :filtrarProcedencia = 0
                  OR ( :filtrarProcedencia = 1
                       AND DA.SIGLA IN ( SELECT CI.CARACTER FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 3 ) ) )
            AND ( :FILTRARLOTE = 0
                  OR ( :FILTRARLOTE = 1
                       AND S.SEQ_LOTE IN ( SELECT CI.NUMERO FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 4 ) ) ) ) G
 GROUP BY G.SIF, G.DESCRICAO_LINHA, G.TOTAL_ABATIDO, G.DATA_ABATE, G.ID_LINHA_PRODUCAO,
          G.DATA_FECHAMENTO_CAMARA, G.DATA, G.ID_CAMARA, G.NUMERO_CAMARA, G.CAMARA,
          G.DESC_MATURACAO, G.USUARIO, G.DESCRICAOFILTROCAMARA
 ORDER BY G.NUMERO_CAMARA, G.DATA
