-- Server objects that the R08 report module reads, for a PostgreSQL 15
-- deployment with the orafce extension (Debian: postgresql-15-orafce).
--
-- Every statement ends with ";" at the end of its line (a routine's body ends
-- "$$;"), so that a client may send them one at a time.
--
-- Run by an administrator (a superuser, or the owner of the database with
-- CREATEROLE once orafce and pgcrypto exist) connected to the module's
-- database. Running it again changes nothing that is already there. No
-- password is written here: the role password is set afterwards with
--     SELECT vorna.definir_senha_papel('VORNA_USER', :'senha');
-- (psql, the value from a variable), as `r08 init-db postgres://...` does.
--
-- The tables hold the plain names of the embedded database in the schema
-- vorna, found on the database's search path; the module's queries name them
-- with their Oracle schema, which the module drops when it speaks to
-- PostgreSQL. Package routines are flat names in vorna
-- (VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE is vorna.pkg_lote_abate_nome_pecuarista_lote).
--
-- Rights: the role vorna_user is the only holder of the grants; a login of
-- the module is a member of it. Every application table is under row level
-- security: a session reads rows only after vorna.set_role has checked the
-- role password in that very session (and made its staging table, which no
-- login can make itself), and only rows of the companies granted to its login
-- in usuario_empresa. Logins must hold no TEMPORARY right on the database.

SET client_min_messages = warning;

CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- Roles belong to the whole cluster: another database may be making it too.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'vorna_user') THEN
        CREATE ROLE vorna_user NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;

CREATE SCHEMA IF NOT EXISTS vorna;
REVOKE ALL ON SCHEMA vorna FROM PUBLIC;
GRANT USAGE ON SCHEMA vorna TO vorna_user;

DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = vorna, oracle, public', current_database());
    -- No login makes temporary tables: the role step makes the session's one.
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM vorna_user', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO vorna_user', current_database());
END
$$;

------------------------------------------------------------------------------
-- Companies, lines, chambers and storage
------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS vorna.empresa (
    codigo_empresa bigint PRIMARY KEY,
    razao_social text,
    sif text,
    cidade text,
    uf text,
    logotipo bytea
);
CREATE TABLE IF NOT EXISTS vorna.parametros (
    codigo_empresa bigint PRIMARY KEY,
    data_emissao_relatorio bigint,
    utiliza_desclassificacao_banda bigint
);
CREATE TABLE IF NOT EXISTS vorna.linha_producao (
    id_linha_producao bigint PRIMARY KEY,
    codigo_empresa bigint,
    descricao text,
    ativa bigint,
    tipo_processo text,
    sif text,
    local_producao text
);
CREATE TABLE IF NOT EXISTS vorna.almoxarifado (
    codigo_almoxarifado bigint PRIMARY KEY,
    codigo_empresa bigint,
    descricao text
);
CREATE TABLE IF NOT EXISTS vorna.camara (
    id_camara bigint PRIMARY KEY,
    codigo_camara bigint,
    numero_camara bigint,
    descricao text,
    ativo bigint,
    tipo_camara text
);
CREATE TABLE IF NOT EXISTS vorna.endereco_almoxarifado (
    id_endereco_almoxarifado bigint PRIMARY KEY,
    id_camara bigint,
    codigo_almoxarifado bigint,
    descricao text
);

------------------------------------------------------------------------------
-- Livestock and slaughter
------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS vorna.pecuarista (
    id_pecuarista bigint PRIMARY KEY,
    nome text
);
CREATE TABLE IF NOT EXISTS vorna.propriedade_rural (
    id_propriedade_rural bigint PRIMARY KEY,
    nome text,
    id_pecuarista bigint
);
CREATE TABLE IF NOT EXISTS vorna.ordem_compra_gado (
    id_ordem_compra_gado bigint PRIMARY KEY,
    codigo_empresa bigint,
    id_linha_producao bigint,
    id_pecuarista bigint,
    id_propriedade_rural bigint
);
CREATE TABLE IF NOT EXISTS vorna.destino_abate (
    id_destino_abate bigint PRIMARY KEY,
    sigla text,
    descricao text,
    tipo_destino text,
    prioridade bigint,
    limite_ph numeric,
    ativo bigint
);
CREATE TABLE IF NOT EXISTS vorna.lote_abate (
    id_lote_abate bigint PRIMARY KEY,
    id_ordem_compra_gado bigint,
    sequencia bigint,
    data timestamp(0),
    id_destino_abate bigint
);
CREATE TABLE IF NOT EXISTS vorna.dia (
    id_dia bigint PRIMARY KEY,
    numero_dia text,
    desclassificado bigint
);
CREATE TABLE IF NOT EXISTS vorna.tipificacao_gado (
    id_tipificacao_gado bigint PRIMARY KEY,
    descricao text,
    graxaria bigint,
    motivo_desclassificacao text
);
CREATE TABLE IF NOT EXISTS vorna.motivo_desclassificacao (
    id_motivo_desclassificacao bigint PRIMARY KEY,
    codigo bigint,
    sigla text,
    descricao text
);
CREATE TABLE IF NOT EXISTS vorna.historico_abertura_camara (
    id_historico_abertura_camara bigint PRIMARY KEY,
    id_camara bigint,
    data_abate timestamp(0),
    data_abertura_camara timestamp(0),
    data_fechamento_camara timestamp(0),
    maturacao bigint
);
CREATE TABLE IF NOT EXISTS vorna.registro_abate (
    id_registro_abate bigint PRIMARY KEY,
    codigo_empresa bigint,
    id_lote_abate bigint,
    data_abate timestamp(0),
    sequencia_abate bigint,
    id_dia bigint,
    numero_brinco text,
    resultado_classificacao text,
    motivo_desclassificacao text,
    id_tipificacao bigint,
    id_tipificacao_b bigint,
    id_endereco_almoxarifado bigint,
    id_endereco_almoxarifado_b bigint,
    procedencia_camara bigint,
    procedencia_camara_b bigint,
    procedencia_classfinal bigint,
    procedencia_classfinal_b bigint
);
CREATE TABLE IF NOT EXISTS vorna.registro_abate_destino (
    id_registro_abate bigint NOT NULL,
    banda text NOT NULL,
    id_destino_abate bigint NOT NULL,
    PRIMARY KEY (id_registro_abate, banda, id_destino_abate)
);
CREATE TABLE IF NOT EXISTS vorna.ponto_controle (
    ponto_controle text PRIMARY KEY,
    ordem bigint,
    descricao text
);
CREATE TABLE IF NOT EXISTS vorna.historico_anomalia (
    id_historico_anomalia bigint PRIMARY KEY,
    id_registro_abate bigint,
    banda text,
    ponto_controle text,
    resultado_classificacao text,
    id_motivo_desclassificacao bigint,
    data_ocorrencia timestamp(0)
);
CREATE TABLE IF NOT EXISTS vorna.usuario_empresa (
    usuario text NOT NULL,
    codigo_empresa bigint NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE OR REPLACE VIEW vorna.v_descricao_ponto_controle WITH (security_barrier, security_invoker) AS
    SELECT ponto_controle, ordem, descricao FROM vorna.ponto_controle;

-- The report's joins and filters.
CREATE INDEX IF NOT EXISTS ix_registro_abate_data ON vorna.registro_abate (data_abate);
CREATE INDEX IF NOT EXISTS ix_registro_abate_lote ON vorna.registro_abate (id_lote_abate);
CREATE INDEX IF NOT EXISTS ix_registro_abate_endereco ON vorna.registro_abate (id_endereco_almoxarifado);
CREATE INDEX IF NOT EXISTS ix_registro_abate_endereco_b ON vorna.registro_abate (id_endereco_almoxarifado_b);
CREATE INDEX IF NOT EXISTS ix_historico_anomalia_registro
    ON vorna.historico_anomalia (id_registro_abate, banda, ponto_controle);
CREATE INDEX IF NOT EXISTS ix_endereco_almoxarifado_camara ON vorna.endereco_almoxarifado (id_camara);
CREATE INDEX IF NOT EXISTS ix_historico_abertura_camara ON vorna.historico_abertura_camara (id_camara, data_abate);
CREATE INDEX IF NOT EXISTS ix_lote_abate_ordem ON vorna.lote_abate (id_ordem_compra_gado);
CREATE INDEX IF NOT EXISTS ix_lote_abate_data ON vorna.lote_abate (data);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_gado_linha ON vorna.ordem_compra_gado (id_linha_producao);
CREATE INDEX IF NOT EXISTS ix_camara_codigo ON vorna.camara (codigo_camara);
CREATE INDEX IF NOT EXISTS ix_destino_abate_sigla ON vorna.destino_abate (sigla);
CREATE INDEX IF NOT EXISTS ix_motivo_desclassificacao_sigla ON vorna.motivo_desclassificacao (sigla);
CREATE INDEX IF NOT EXISTS ix_motivo_desclassificacao_codigo ON vorna.motivo_desclassificacao (codigo);

------------------------------------------------------------------------------
-- The role step: password hashes, and the session's staging table as the
-- mark that the step passed
------------------------------------------------------------------------------

-- Role password hashes (bcrypt through pgcrypto); no login reads them.
CREATE TABLE IF NOT EXISTS vorna.papel (
    nome text PRIMARY KEY,
    senha_hash text NOT NULL
);
REVOKE ALL ON vorna.papel FROM PUBLIC;

-- Sets (or replaces) a role's password; for the administrator only.
CREATE OR REPLACE FUNCTION vorna.definir_senha_papel(p_papel text, p_senha text) RETURNS void
    LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF p_senha IS NULL OR p_senha !~ '^[A-Za-z0-9]{1,30}$' THEN
        RAISE EXCEPTION 'A senha do papel deve ter de 1 a 30 letras e dígitos.';
    END IF;
    INSERT INTO vorna.papel (nome, senha_hash) VALUES (upper(p_papel), crypt(p_senha, gen_salt('bf', 8)))
        ON CONFLICT (nome) DO UPDATE SET senha_hash = EXCLUDED.senha_hash;
END
$$;
REVOKE ALL ON FUNCTION vorna.definir_senha_papel(text, text) FROM PUBLIC;

-- The connect step "SET ROLE r IDENTIFIED BY p". With the right password it
-- makes the session's staging table CLAUSULA_IN: a temporary table, seen by
-- this session only, kept across commits until the session ends, found first
-- on the search path. Logins may make no temporary table themselves (the
-- database grants TEMPORARY to no one), so the table, owned by this
-- function's owner, is the session's proof that the step passed; it goes with
-- the session, and so does the role. Answers false for a wrong role or
-- password rather than failing: a failing statement is written to the server
-- log with its text, and that text holds the password.
CREATE OR REPLACE FUNCTION vorna.set_role(p_papel text, p_senha text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v_hash text;
BEGIN
    SELECT senha_hash INTO v_hash FROM vorna.papel WHERE nome = upper(p_papel);
    IF v_hash IS NULL OR p_senha IS NULL OR crypt(p_senha, v_hash) <> v_hash THEN
        RETURN false;
    END IF;
    CREATE TEMPORARY TABLE IF NOT EXISTS clausula_in (
        chave bigint,
        numero numeric,
        data timestamp(0),
        caracter text
    );
    CREATE INDEX IF NOT EXISTS ix_clausula_in_chave ON pg_temp.clausula_in (chave);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON pg_temp.clausula_in TO %I', session_user);
    RETURN true;
END
$$;
REVOKE ALL ON FUNCTION vorna.set_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.set_role(text, text) TO vorna_user;

-- True once this session passed the role step; otherwise the read fails.
CREATE OR REPLACE FUNCTION vorna.papel_ativo() RETURNS boolean
    LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF pg_catalog.to_regclass('pg_temp.clausula_in') IS NOT NULL THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION 'ORA-01031: privilégios insuficientes (a função VORNA_USER não foi habilitada nesta sessão)'
        USING ERRCODE = '42501';
END
$$;
REVOKE ALL ON FUNCTION vorna.papel_ativo() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.papel_ativo() TO vorna_user;

------------------------------------------------------------------------------
-- Grants and row level security
------------------------------------------------------------------------------

DO $$
DECLARE
    v_tabela text;
BEGIN
    FOREACH v_tabela IN ARRAY ARRAY['empresa', 'parametros', 'linha_producao', 'almoxarifado', 'camara',
                                    'endereco_almoxarifado', 'pecuarista', 'propriedade_rural',
                                    'ordem_compra_gado', 'destino_abate', 'lote_abate', 'dia',
                                    'tipificacao_gado', 'motivo_desclassificacao', 'historico_abertura_camara',
                                    'registro_abate', 'registro_abate_destino', 'ponto_controle',
                                    'historico_anomalia', 'usuario_empresa'] LOOP
        EXECUTE format('REVOKE ALL ON vorna.%I FROM PUBLIC', v_tabela);
        EXECUTE format('GRANT SELECT ON vorna.%I TO vorna_user', v_tabela);
        EXECUTE format('ALTER TABLE vorna.%I ENABLE ROW LEVEL SECURITY', v_tabela);
        EXECUTE format('DROP POLICY IF EXISTS papel_habilitado ON vorna.%I', v_tabela);
        IF v_tabela = 'usuario_empresa' THEN
            EXECUTE 'CREATE POLICY papel_habilitado ON vorna.usuario_empresa FOR SELECT TO vorna_user'
                    ' USING ((SELECT vorna.papel_ativo()) AND usuario = session_user)';
        ELSIF v_tabela IN ('empresa', 'parametros', 'linha_producao', 'almoxarifado', 'ordem_compra_gado',
                           'registro_abate') THEN
            -- Rows of a company the login may not work for stay out of sight.
            EXECUTE format('CREATE POLICY papel_habilitado ON vorna.%I FOR SELECT TO vorna_user'
                           ' USING ((SELECT vorna.papel_ativo()) AND codigo_empresa IN'
                           ' (SELECT u.codigo_empresa FROM vorna.usuario_empresa u WHERE u.usuario = session_user))',
                           v_tabela);
        ELSE
            EXECUTE format('CREATE POLICY papel_habilitado ON vorna.%I FOR SELECT TO vorna_user'
                           ' USING ((SELECT vorna.papel_ativo()))', v_tabela);
        END IF;
    END LOOP;
END
$$;
GRANT SELECT ON vorna.v_descricao_ponto_controle TO vorna_user;
REVOKE ALL ON vorna.v_descricao_ponto_controle FROM PUBLIC;

------------------------------------------------------------------------------
-- Session settings, company context, staging
------------------------------------------------------------------------------

-- Language and formats of the session.
CREATE OR REPLACE FUNCTION vorna.set_nls_parameters() RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    PERFORM vorna.papel_ativo();
    PERFORM set_config('datestyle', 'ISO, DMY', false);
    PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY', false);
END
$$;

-- The current company of the session (a session setting of its own).
CREATE OR REPLACE FUNCTION vorna.pkg_vorna_set_empresa(p_codigo_empresa numeric) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('vorna.empresa', coalesce(p_codigo_empresa::text, ''), false);
END
$$;

CREATE OR REPLACE FUNCTION vorna.pkg_vorna_get_empresa() RETURNS numeric
    LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(current_setting('vorna.empresa', true), '')::numeric;
END
$$;

-- 1 when the connected login may work for the company, otherwise 0.
CREATE OR REPLACE FUNCTION vorna.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
    LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_codigo_empresa IS NULL THEN
        RETURN 0;
    END IF;
    RETURN CASE WHEN EXISTS (SELECT 1 FROM vorna.usuario_empresa
                              WHERE usuario = session_user AND codigo_empresa = p_codigo_empresa)
                THEN 1 ELSE 0 END;
END
$$;

------------------------------------------------------------------------------
-- Slaughter routines
------------------------------------------------------------------------------

-- The routines of the lots and the day total run as their owner, clear of
-- the row policies (which cost more than the lookups themselves), and check
-- the role step once a call; the lists of a record are plain SQL under the
-- row policies (below). Each answers only for records and lots of the
-- login's companies. Ids are bigint like the columns they meet, so that the
-- lookups use the indexes.

-- The companies the connected login may work for.
CREATE OR REPLACE FUNCTION vorna.empresas_do_usuario() RETURNS SETOF bigint
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT codigo_empresa FROM vorna.usuario_empresa WHERE usuario = session_user;
$$;
REVOKE ALL ON FUNCTION vorna.empresas_do_usuario() FROM PUBLIC;

-- Made by earlier versions of this script; nothing calls it now.
DROP FUNCTION IF EXISTS vorna.registro_visivel(bigint);

-- Records of the line slaughtered on the day that carry an animal document.
-- Costly (it counts a day): the planner is told, so that it computes it once
-- per query rather than once per row.
CREATE OR REPLACE FUNCTION vorna.pkg_ordem_compra_gado_total_abatido_rastreado(
    p_id_linha_producao bigint, p_data_abate timestamp) RETURNS bigint
    LANGUAGE plpgsql STABLE SECURITY DEFINER COST 100000 SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM vorna.papel_ativo();
    IF p_id_linha_producao IS NULL OR p_data_abate IS NULL THEN
        RETURN 0;
    END IF;
    RETURN (SELECT count(*)
              FROM vorna.registro_abate r
              JOIN vorna.lote_abate l ON l.id_lote_abate = r.id_lote_abate
              JOIN vorna.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
             WHERE oc.id_linha_producao = p_id_linha_producao
               AND oc.codigo_empresa IN (SELECT vorna.empresas_do_usuario())
               AND r.data_abate >= date_trunc('day', p_data_abate)
               AND r.data_abate < date_trunc('day', p_data_abate) + interval '1 day'
               AND r.id_dia IS NOT NULL);
END
$$;

-- The same two lists as rows, for the module's queries: plain SQL run with
-- the login's own rights, which the planner folds into the calling query
-- (one index lookup a side instead of a routine call). The row policies
-- decide what they see: nothing before the role step, and no record of a
-- company not granted to the login.
CREATE OR REPLACE FUNCTION vorna.pkg_destino_abate_concatena_destino_camara_conjunto(
    p_id_registro_abate bigint, p_banda text) RETURNS SETOF text
    LANGUAGE sql STABLE AS $$
    SELECT string_agg(d.sigla, ',' ORDER BY d.prioridade NULLS LAST, d.sigla)
      FROM vorna.registro_abate_destino rd
      JOIN vorna.destino_abate d ON d.id_destino_abate = rd.id_destino_abate
     WHERE (SELECT vorna.papel_ativo())
       AND rd.id_registro_abate = p_id_registro_abate
       AND rd.banda = p_banda
       AND d.sigla IS NOT NULL
       AND EXISTS (SELECT 1 FROM vorna.registro_abate r WHERE r.id_registro_abate = p_id_registro_abate);
$$;

CREATE OR REPLACE FUNCTION vorna.pkg_historico_anomalia_concatena_anomalias_ponto_ctrl_conjunto(
    p_id_registro_abate bigint, p_ponto_controle text, p_reservado1 numeric, p_reservado2 numeric,
    p_banda text) RETURNS SETOF text
    LANGUAGE sql STABLE AS $$
    SELECT string_agg(c.codigo::text, ',' ORDER BY c.codigo)
      FROM (SELECT DISTINCT m.codigo
              FROM vorna.historico_anomalia h
              JOIN vorna.motivo_desclassificacao m
                ON m.id_motivo_desclassificacao = h.id_motivo_desclassificacao
             WHERE (SELECT vorna.papel_ativo())
               AND h.id_registro_abate = p_id_registro_abate
               AND h.ponto_controle = p_ponto_controle
               AND h.banda = p_banda
               AND m.codigo IS NOT NULL
               AND EXISTS (SELECT 1 FROM vorna.registro_abate r
                            WHERE r.id_registro_abate = p_id_registro_abate)) c;
$$;

-- The same two lists by name, for other callers: the row form's one value.
-- The SIGLA codes the side conforms to, by priority (no priority last), then
-- code, separated by commas; NULL when there is none.
CREATE OR REPLACE FUNCTION vorna.pkg_destino_abate_concatena_destino_camara(
    p_id_registro_abate bigint, p_banda text) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT vorna.pkg_destino_abate_concatena_destino_camara_conjunto(p_id_registro_abate, p_banda);
$$;

-- The distinct reason codes recorded for the record, control point and band,
-- ascending, separated by commas. The two middle arguments are accepted for
-- callers that pass them and do not restrict the list.
CREATE OR REPLACE FUNCTION vorna.pkg_historico_anomalia_concatena_anomalias_ponto_ctrl(
    p_id_registro_abate bigint, p_ponto_controle text, p_reservado1 numeric, p_reservado2 numeric,
    p_banda text) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT vorna.pkg_historico_anomalia_concatena_anomalias_ponto_ctrl_conjunto(
        p_id_registro_abate, p_ponto_controle, p_reservado1, p_reservado2, p_banda);
$$;

CREATE OR REPLACE FUNCTION vorna.pkg_lote_abate_nome_pecuarista_lote(p_id_lote_abate bigint) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM vorna.papel_ativo();
    RETURN (SELECT p.nome
              FROM vorna.lote_abate l
              JOIN vorna.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
              JOIN vorna.pecuarista p ON p.id_pecuarista = oc.id_pecuarista
             WHERE l.id_lote_abate = p_id_lote_abate
               AND oc.codigo_empresa IN (SELECT vorna.empresas_do_usuario())
             LIMIT 1);
END
$$;

CREATE OR REPLACE FUNCTION vorna.pkg_lote_abate_propriedade_rural_lote(p_id_lote_abate bigint) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM vorna.papel_ativo();
    RETURN (SELECT p.nome
              FROM vorna.lote_abate l
              JOIN vorna.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
              JOIN vorna.propriedade_rural p ON p.id_propriedade_rural = oc.id_propriedade_rural
             WHERE l.id_lote_abate = p_id_lote_abate
               AND oc.codigo_empresa IN (SELECT vorna.empresas_do_usuario())
             LIMIT 1);
END
$$;

DO $$
DECLARE
    v_rotina regprocedure;
BEGIN
    FOR v_rotina IN
        SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
         WHERE p.pronamespace = 'vorna'::regnamespace
           AND p.proname IN ('set_nls_parameters', 'pkg_vorna_set_empresa', 'pkg_vorna_get_empresa',
                             'permissao_empresa', 'pkg_ordem_compra_gado_total_abatido_rastreado',
                             'pkg_destino_abate_concatena_destino_camara',
                             'pkg_historico_anomalia_concatena_anomalias_ponto_ctrl',
                             'pkg_destino_abate_concatena_destino_camara_conjunto',
                             'pkg_historico_anomalia_concatena_anomalias_ponto_ctrl_conjunto',
                             'pkg_lote_abate_nome_pecuarista_lote', 'pkg_lote_abate_propriedade_rural_lote') LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', v_rotina);
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO vorna_user', v_rotina);
    END LOOP;
END
$$;
