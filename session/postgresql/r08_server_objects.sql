-- Server objects that the R08 report module reads, for a PostgreSQL 15
-- deployment with the orafce extension (Debian: postgresql-15-orafce).
--
-- Every statement ends with ";" at the end of its line (a routine's body ends
-- "$$;"), so that a client may send them one at a time.
--
-- Run by an administrator (a superuser, or the owner of the database with
-- CREATEROLE once orafce exists) connected to the module's database, best in
-- one transaction (psql --single-transaction): every statement here may run
-- inside one. Running it again changes nothing that is already there, and
-- brings a database made by an earlier version up to date. No password is
-- written here: the role password's SCRAM-SHA-256 verifier is set afterwards
-- with
--     SELECT vorna.definir_senha_papel('VORNA_USER', :'verificador');
-- (psql, the value from a variable), as `r08 init-db postgres://...` does;
-- the verifier has the form PostgreSQL keeps for a login's password.
--
-- The tables hold the plain names of the embedded database in the schema
-- vorna, found on the database's search path; the module's queries name them
-- with their Oracle schema, which the module drops when it speaks to
-- PostgreSQL. Package routines are flat names in vorna
-- (VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE is vorna.pkg_lote_abate_nome_pecuarista_lote).
--
-- Rights: the role vorna_user is the only holder of the grants; a login of
-- the module is a member of it. Every application table is under row level
-- security: a session reads rows only after its role step (below) proved the
-- role password in that very session, and only rows of the companies granted
-- to its login in usuario_empresa. A login may own nothing here and hold no
-- TEMPORARY or CREATE right (`r08 init-db` refuses one that does).

SET client_min_messages = warning;

CREATE EXTENSION IF NOT EXISTS orafce;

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
-- Keys the server generates, and the company that owns each row
------------------------------------------------------------------------------

-- Keys a writer gave move the generator past them, so that a key left out
-- later is a new one, as in the embedded database.
CREATE OR REPLACE FUNCTION vorna.acompanhar_chave() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_sequencia text := pg_get_serial_sequence(format('vorna.%I', TG_TABLE_NAME), TG_ARGV[0]);
    v_maior bigint;
    v_ultimo bigint;
    v_chamado boolean;
BEGIN
    EXECUTE format('SELECT max(%I) FROM novos', TG_ARGV[0]) INTO v_maior;
    IF v_maior IS NULL OR v_sequencia IS NULL THEN
        RETURN NULL;
    END IF;
    EXECUTE format('SELECT last_value, is_called FROM %s', v_sequencia) INTO v_ultimo, v_chamado;
    IF v_maior > v_ultimo OR (v_maior = v_ultimo AND NOT v_chamado) THEN
        PERFORM setval(v_sequencia, v_maior);
    END IF;
    RETURN NULL;
END
$$;

-- Every single-column surrogate key is generated when a writer leaves it out,
-- as the embedded database does; a writer may still give it. Keys given by a
-- writer move the generator past them (below), so the two ways mix.
DO $$
DECLARE
    v_chave text[];
BEGIN
    FOREACH v_chave SLICE 1 IN ARRAY ARRAY[
            ['empresa', 'codigo_empresa'], ['parametros', 'codigo_empresa'],
            ['linha_producao', 'id_linha_producao'], ['almoxarifado', 'codigo_almoxarifado'],
            ['camara', 'id_camara'], ['endereco_almoxarifado', 'id_endereco_almoxarifado'],
            ['pecuarista', 'id_pecuarista'], ['propriedade_rural', 'id_propriedade_rural'],
            ['ordem_compra_gado', 'id_ordem_compra_gado'], ['destino_abate', 'id_destino_abate'],
            ['lote_abate', 'id_lote_abate'], ['dia', 'id_dia'], ['tipificacao_gado', 'id_tipificacao_gado'],
            ['motivo_desclassificacao', 'id_motivo_desclassificacao'],
            ['historico_abertura_camara', 'id_historico_abertura_camara'], ['registro_abate', 'id_registro_abate'],
            ['historico_anomalia', 'id_historico_anomalia']] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                        WHERE attrelid = format('vorna.%I', v_chave[1])::regclass
                          AND attname = v_chave[2] AND attidentity <> '') THEN
            EXECUTE format('ALTER TABLE vorna.%I ALTER COLUMN %I ADD GENERATED BY DEFAULT AS IDENTITY',
                           v_chave[1], v_chave[2]);
        END IF;
        EXECUTE format('DROP TRIGGER IF EXISTS chave_gerada ON vorna.%I', v_chave[1]);
        EXECUTE format('CREATE TRIGGER chave_gerada AFTER INSERT ON vorna.%I REFERENCING NEW TABLE AS novos'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION vorna.acompanhar_chave(%L)', v_chave[1], v_chave[2]);
        -- Rows already there: the next generated key comes after them.
        EXECUTE format('SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(%L, %L), max(%I)) FROM vorna.%I'
                       ' HAVING max(%I) IS NOT NULL', 'vorna.' || v_chave[1], v_chave[2], v_chave[2], v_chave[1],
                       v_chave[2]);
    END LOOP;
END
$$;

-- Rows whose company is their owner's: the lot's order, the record, the
-- warehouse. The column is the server's own (the report never names it),
-- kept by triggers whatever a writer puts in it; a row whose owner is
-- missing has none and is seen by no login.
ALTER TABLE vorna.lote_abate ADD COLUMN IF NOT EXISTS empresa_dona bigint;
ALTER TABLE vorna.registro_abate_destino ADD COLUMN IF NOT EXISTS empresa_dona bigint;
ALTER TABLE vorna.historico_anomalia ADD COLUMN IF NOT EXISTS empresa_dona bigint;
ALTER TABLE vorna.endereco_almoxarifado ADD COLUMN IF NOT EXISTS empresa_dona bigint;
CREATE INDEX IF NOT EXISTS ix_endereco_almoxarifado_almoxarifado ON vorna.endereco_almoxarifado (codigo_almoxarifado);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_gado_pecuarista ON vorna.ordem_compra_gado (id_pecuarista);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_gado_propriedade ON vorna.ordem_compra_gado (id_propriedade_rural);

CREATE OR REPLACE FUNCTION vorna.empresa_do_lote() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    NEW.empresa_dona := (SELECT oc.codigo_empresa FROM vorna.ordem_compra_gado oc
                          WHERE oc.id_ordem_compra_gado = NEW.id_ordem_compra_gado);
    RETURN NEW;
END
$$;
CREATE OR REPLACE FUNCTION vorna.empresa_do_registro() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    NEW.empresa_dona := (SELECT r.codigo_empresa FROM vorna.registro_abate r
                          WHERE r.id_registro_abate = NEW.id_registro_abate);
    RETURN NEW;
END
$$;
CREATE OR REPLACE FUNCTION vorna.empresa_do_almoxarifado() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    NEW.empresa_dona := (SELECT a.codigo_empresa FROM vorna.almoxarifado a
                          WHERE a.codigo_almoxarifado = NEW.codigo_almoxarifado);
    RETURN NEW;
END
$$;

-- An owner written, moved or removed: its rows follow (rows written before
-- their owner too). Inserts and deletes by statement, so that a bulk load
-- costs one update; an update only when the company or key changes.
CREATE OR REPLACE FUNCTION vorna.empresa_segue_dono() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_tabela text := TG_ARGV[0];     -- the owned rows
    v_chave text := TG_ARGV[1];      -- their column naming the owner
    v_dono text := TG_ARGV[2];       -- the owner's key
BEGIN
    -- The owned rows' own trigger reads their owner again.
    IF TG_LEVEL = 'ROW' THEN
        EXECUTE format('UPDATE vorna.%I SET %I = %I WHERE %I IN ($1, $2)', v_tabela, v_chave, v_chave, v_chave)
            USING (to_jsonb(OLD) ->> v_dono)::bigint, (to_jsonb(NEW) ->> v_dono)::bigint;
        RETURN NULL;
    END IF;
    EXECUTE format('UPDATE vorna.%I SET %I = %I WHERE %I IN (SELECT %I FROM %s)', v_tabela, v_chave, v_chave,
                   v_chave, v_dono, CASE TG_OP WHEN 'INSERT' THEN 'novos' ELSE 'antigos' END);
    RETURN NULL;
END
$$;

DO $$
DECLARE
    v_posse text[];
BEGIN
    -- owned table, trigger function, owner table, column naming the owner, owner's key
    FOREACH v_posse SLICE 1 IN ARRAY ARRAY[
            ['lote_abate', 'empresa_do_lote', 'ordem_compra_gado', 'id_ordem_compra_gado', 'id_ordem_compra_gado'],
            ['registro_abate_destino', 'empresa_do_registro', 'registro_abate', 'id_registro_abate', 'id_registro_abate'],
            ['historico_anomalia', 'empresa_do_registro', 'registro_abate', 'id_registro_abate', 'id_registro_abate'],
            ['endereco_almoxarifado', 'empresa_do_almoxarifado', 'almoxarifado', 'codigo_almoxarifado',
             'codigo_almoxarifado']] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS empresa_dona ON vorna.%I', v_posse[1]);
        EXECUTE format('CREATE TRIGGER empresa_dona BEFORE INSERT OR UPDATE ON vorna.%I'
                       ' FOR EACH ROW EXECUTE FUNCTION vorna.%I()', v_posse[1], v_posse[2]);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON vorna.%I', 'dono_incluido_' || v_posse[1], v_posse[3]);
        EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON vorna.%I REFERENCING NEW TABLE AS novos'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION vorna.empresa_segue_dono(%L, %L, %L)',
                       'dono_incluido_' || v_posse[1], v_posse[3], v_posse[1], v_posse[4], v_posse[5]);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON vorna.%I', 'dono_alterado_' || v_posse[1], v_posse[3]);
        EXECUTE format('CREATE TRIGGER %I AFTER UPDATE OF codigo_empresa, %I ON vorna.%I FOR EACH ROW'
                       ' WHEN (OLD.codigo_empresa IS DISTINCT FROM NEW.codigo_empresa OR OLD.%I IS DISTINCT FROM NEW.%I)'
                       ' EXECUTE FUNCTION vorna.empresa_segue_dono(%L, %L, %L)',
                       'dono_alterado_' || v_posse[1], v_posse[5], v_posse[3], v_posse[5], v_posse[5], v_posse[1],
                       v_posse[4], v_posse[5]);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON vorna.%I', 'dono_excluido_' || v_posse[1], v_posse[3]);
        EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON vorna.%I REFERENCING OLD TABLE AS antigos'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION vorna.empresa_segue_dono(%L, %L, %L)',
                       'dono_excluido_' || v_posse[1], v_posse[3], v_posse[1], v_posse[4], v_posse[5]);
        -- Rows written before this script knew their owner.
        EXECUTE format('UPDATE vorna.%1$I t SET empresa_dona = o.codigo_empresa FROM vorna.%2$I o'
                       ' WHERE o.%3$I = t.%4$I AND t.empresa_dona IS DISTINCT FROM o.codigo_empresa',
                       v_posse[1], v_posse[3], v_posse[5], v_posse[4]);
    END LOOP;
END
$$;

------------------------------------------------------------------------------
-- The role step
--
-- The role password never reaches the server, not even once: the server
-- keeps a SCRAM-SHA-256 verifier of it (the form PostgreSQL keeps for login
-- passwords), made by the client, and a session proves that it knows the
-- password by a keyed answer to a challenge of its own:
--   1. vorna.papel_desafio(role) gives the verifier's salt and rounds and a
--      new random challenge, bound to this session and recorded;
--   2. the client answers ClientKey XOR HMAC(StoredKey, login,role,challenge),
--      ClientKey = HMAC(PBKDF2(password, salt, rounds), 'Client Key');
--   3. vorna.papel_provar(role, answer) checks SHA-256(ClientKey) = StoredKey.
-- What the server log may hold (the answer) is good for that one challenge
-- only, and a challenge is answered once. A passed step is recorded for the
-- session (its backend and a mark only it holds) in a table no login can write: that
-- record, not anything the session owns, opens the tables.
--
-- Guessing: every challenge is recorded before it can be answered, and it
-- counts as a failure until answered rightly (also when the answer's
-- transaction is rolled back). After five failures of a login in the last
-- hour its challenges are refused for 2, 4, 8... seconds after the last one,
-- at most 15 minutes; a right answer clears its failures. Each failure and
-- each refusal writes one line to the server log, without any secret.
------------------------------------------------------------------------------

-- Drop the forms of earlier versions of this script: a role step that took
-- the password itself, and the bcrypt hash it checked against.
DROP FUNCTION IF EXISTS vorna.set_role(text, text);

CREATE TABLE IF NOT EXISTS vorna.papel (
    nome text PRIMARY KEY,
    senha_hash text NOT NULL
);
REVOKE ALL ON vorna.papel FROM PUBLIC;
-- A bcrypt hash of an earlier version cannot answer a challenge: until the
-- administrator sets the password again, the step is refused.
DELETE FROM vorna.papel WHERE senha_hash NOT LIKE 'SCRAM-SHA-256$%';

CREATE TABLE IF NOT EXISTS vorna.papel_desafio (
    numero bigint PRIMARY KEY,
    usuario text NOT NULL,
    papel text NOT NULL,
    pid integer NOT NULL,
    transacao xid8 NOT NULL,
    desafio text NOT NULL,
    criado timestamptz NOT NULL,
    falhou boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS ix_papel_desafio_usuario ON vorna.papel_desafio (usuario, criado);
REVOKE ALL ON vorna.papel_desafio FROM PUBLIC;
-- Outside every transaction: a rolled back answer still used its number.
CREATE SEQUENCE IF NOT EXISTS vorna.papel_desafio_numero;
REVOKE ALL ON vorna.papel_desafio_numero FROM PUBLIC;

-- The sessions that passed the step: a backend and a random mark that only
-- that session holds (a setting of its own, never sent or logged), so that a
-- later backend with the same process id is not taken for it.
CREATE TABLE IF NOT EXISTS vorna.papel_sessao (
    pid integer PRIMARY KEY,
    marca text NOT NULL,
    usuario text NOT NULL
);
REVOKE ALL ON vorna.papel_sessao FROM PUBLIC;

-- HMAC-SHA-256 (RFC 2104) on the server's own sha256: nothing of an
-- extension that a schema on the search path could stand in for.
CREATE OR REPLACE FUNCTION vorna.hmac_sha256(p_chave bytea, p_mensagem bytea) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_chave bytea := p_chave;
    v_interna bytea;
    v_externa bytea;
BEGIN
    IF length(v_chave) > 64 THEN
        v_chave := sha256(v_chave);
    END IF;
    v_chave := v_chave || decode(repeat('00', 64 - length(v_chave)), 'hex');
    v_interna := v_chave;
    v_externa := v_chave;
    FOR i IN 0..63 LOOP
        v_interna := set_byte(v_interna, i, get_byte(v_chave, i) # 54);
        v_externa := set_byte(v_externa, i, get_byte(v_chave, i) # 92);
    END LOOP;
    RETURN sha256(v_externa || sha256(v_interna || p_mensagem));
END
$$;

CREATE OR REPLACE FUNCTION vorna.xor_bytea(p_a bytea, p_b bytea) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_resultado bytea := p_a;
BEGIN
    IF length(p_a) <> length(p_b) THEN
        RETURN NULL;
    END IF;
    FOR i IN 0..length(p_a) - 1 LOOP
        v_resultado := set_byte(v_resultado, i, get_byte(p_a, i) # get_byte(p_b, i));
    END LOOP;
    RETURN v_resultado;
END
$$;

-- Sets (or replaces) a role's password from its verifier
-- SCRAM-SHA-256$<rounds>:<salt>$<StoredKey>:<ServerKey> (base64), which
-- `r08 init-db` makes on the administrator's machine. For the administrator only.
CREATE OR REPLACE FUNCTION vorna.definir_senha_papel(p_papel text, p_verificador text) RETURNS void
    LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF p_verificador IS NULL
       OR p_verificador !~ '^SCRAM-SHA-256\$[0-9]{4,7}:[A-Za-z0-9+/]{16,88}={0,2}\$[A-Za-z0-9+/]{43}=:[A-Za-z0-9+/]{43}=$' THEN
        RAISE EXCEPTION 'O verificador da senha do papel não tem a forma SCRAM-SHA-256 esperada.';
    END IF;
    INSERT INTO vorna.papel (nome, senha_hash) VALUES (upper(p_papel), p_verificador)
        ON CONFLICT (nome) DO UPDATE SET senha_hash = EXCLUDED.senha_hash;
END
$$;
REVOKE ALL ON FUNCTION vorna.definir_senha_papel(text, text) FROM PUBLIC;

-- Step 1: the salt and rounds of the role's verifier, a new challenge and
-- the login's name as the answer must carry it. espera > 0: the login failed
-- too often; no challenge until that many seconds pass.
DROP FUNCTION IF EXISTS vorna.papel_desafio(text);
CREATE FUNCTION vorna.papel_desafio(p_papel text)
    RETURNS TABLE (iteracoes integer, sal text, desafio text, espera integer, login text)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_falhas integer;
    v_ultima timestamptz;
    v_pendentes integer;
    v_livre timestamptz;
    v_verificador text;
    v_partes text[];
    v_numero bigint;
BEGIN
    DELETE FROM vorna.papel_desafio d WHERE d.criado < clock_timestamp() - interval '1 day';
    -- Failures: wrong answers, and challenges not answered rightly within 10 s.
    SELECT count(*) FILTER (WHERE d.falhou OR d.criado < clock_timestamp() - interval '10 seconds'),
           max(d.criado),
           count(*) FILTER (WHERE NOT d.falhou AND d.criado >= clock_timestamp() - interval '10 seconds')
      INTO v_falhas, v_ultima, v_pendentes
      FROM vorna.papel_desafio d
     WHERE d.usuario = session_user AND d.criado > clock_timestamp() - interval '1 hour';
    IF v_falhas >= 5 THEN
        v_livre := v_ultima + least(interval '15 minutes', interval '1 second' * power(2, least(v_falhas - 4, 20)));
    END IF;
    -- Many challenges open at once are guesses, not desktops starting.
    IF v_pendentes >= 20 THEN
        v_livre := greatest(v_livre, clock_timestamp() + interval '10 seconds');
    END IF;
    IF v_livre > clock_timestamp() THEN
        RAISE LOG 'R08: etapa do papel % recusada para o login %: % falhas recentes, espera até %',
            upper(p_papel), session_user, v_falhas, v_livre;
        RETURN QUERY SELECT NULL::integer, NULL::text, NULL::text,
                            ceil(extract(epoch FROM v_livre - clock_timestamp()))::integer, session_user::text;
        RETURN;
    END IF;

    SELECT p.senha_hash INTO v_verificador FROM vorna.papel p WHERE p.nome = upper(p_papel);
    v_partes := regexp_match(coalesce(v_verificador, ''), '^SCRAM-SHA-256\$([0-9]+):([^$]+)\$');
    v_numero := nextval('vorna.papel_desafio_numero');
    INSERT INTO vorna.papel_desafio AS d (numero, usuario, papel, pid, transacao, desafio, criado)
    VALUES (v_numero, session_user, upper(p_papel), pg_backend_pid(), pg_current_xact_id(),
            encode(decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex'), 'base64'),
            clock_timestamp())
    RETURNING d.desafio INTO desafio;
    -- An unknown role gets a salt all the same: the answer fails like a wrong one.
    iteracoes := coalesce(v_partes[1]::integer, 4096);
    sal := coalesce(v_partes[2], encode(vorna.hmac_sha256(convert_to(upper(p_papel), 'UTF8'),
                                                          convert_to(current_database(), 'UTF8')), 'base64'));
    espera := 0;
    login := session_user;
    RETURN NEXT;
END
$$;
REVOKE ALL ON FUNCTION vorna.papel_desafio(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.papel_desafio(text) TO vorna_user;

-- Step 2: the answer to this session's last challenge. True when it proves
-- the password: the session's tables open and its staging table is made.
CREATE OR REPLACE FUNCTION vorna.papel_provar(p_papel text, p_resposta text) RETURNS boolean
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_numero bigint;
    v_desafio vorna.papel_desafio%ROWTYPE;
    v_partes text[];
    v_chave_armazenada bytea;
    v_resposta bytea;
    v_chave_cliente bytea;
    v_marca text;
BEGIN
    BEGIN
        v_numero := currval('vorna.papel_desafio_numero');
    EXCEPTION WHEN object_not_in_prerequisite_state THEN
        RETURN false; -- no challenge in this session
    END;
    -- Spent now, whatever happens to this transaction.
    PERFORM nextval('vorna.papel_desafio_numero');
    SELECT * INTO v_desafio FROM vorna.papel_desafio d
     WHERE d.numero = v_numero AND d.pid = pg_backend_pid()
       AND d.usuario = session_user AND d.papel = upper(p_papel) AND NOT d.falhou;
    -- The challenge must stand in the database before it is answered: a
    -- transaction that asks and answers could take its failure back.
    IF NOT FOUND OR v_desafio.transacao = pg_current_xact_id() THEN
        RAISE LOG 'R08: etapa do papel % sem desafio válido para o login %', upper(p_papel), session_user;
        RETURN false;
    END IF;

    v_partes := regexp_match((SELECT p.senha_hash FROM vorna.papel p WHERE p.nome = v_desafio.papel),
                             '^SCRAM-SHA-256\$[0-9]+:[^$]+\$([^:]+):');
    BEGIN
        v_chave_armazenada := decode(v_partes[1], 'base64');
        v_resposta := decode(p_resposta, 'base64');
    EXCEPTION WHEN OTHERS THEN
        v_resposta := NULL;
    END;
    IF v_chave_armazenada IS NOT NULL AND v_resposta IS NOT NULL THEN
        v_chave_cliente := vorna.xor_bytea(v_resposta, vorna.hmac_sha256(v_chave_armazenada,
            convert_to(session_user || ',' || v_desafio.papel || ',' || v_desafio.desafio, 'UTF8')));
    END IF;
    IF v_chave_cliente IS NULL OR sha256(v_chave_cliente) <> v_chave_armazenada THEN
        UPDATE vorna.papel_desafio SET falhou = true WHERE numero = v_numero;
        RAISE LOG 'R08: etapa do papel % falhou para o login % (resposta errada)', v_desafio.papel, session_user;
        RETURN false;
    END IF;

    -- Right: the login's failures are forgotten, but challenges of other
    -- sessions still on their way.
    DELETE FROM vorna.papel_desafio d
     WHERE d.usuario = session_user AND (d.numero = v_numero OR d.falhou OR d.criado < clock_timestamp() - interval '10 seconds');
    v_marca := gen_random_uuid()::text || gen_random_uuid()::text;
    INSERT INTO vorna.papel_sessao (pid, marca, usuario) VALUES (pg_backend_pid(), v_marca, session_user)
        ON CONFLICT (pid) DO UPDATE SET marca = EXCLUDED.marca, usuario = EXCLUDED.usuario;
    PERFORM set_config('vorna.papel_marca', v_marca, false);
    -- The session's staging table: temporary, seen by this session only,
    -- kept across commits until the session ends, found first on the search
    -- path. Logins may make no temporary table themselves.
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
REVOKE ALL ON FUNCTION vorna.papel_provar(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.papel_provar(text, text) TO vorna_user;

-- True once this session passed the role step; otherwise the read fails.
CREATE OR REPLACE FUNCTION vorna.papel_ativo() RETURNS boolean
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM vorna.papel_sessao s
                WHERE s.pid = pg_backend_pid() AND s.usuario = session_user
                  AND s.marca = current_setting('vorna.papel_marca', true)) THEN
        RETURN true;
    END IF;
    RAISE EXCEPTION 'ORA-01031: privilégios insuficientes (a função VORNA_USER não foi habilitada nesta sessão)'
        USING ERRCODE = '42501';
END
$$;
REVOKE ALL ON FUNCTION vorna.papel_ativo() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.papel_ativo() TO vorna_user;

-- The companies the connected login may work for, once its role step passed.
CREATE OR REPLACE FUNCTION vorna.empresas_permitidas() RETURNS bigint[]
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM vorna.papel_ativo();
    RETURN coalesce((SELECT array_agg(u.codigo_empresa) FROM vorna.usuario_empresa u
                      WHERE u.usuario = session_user), '{}');
END
$$;
REVOKE ALL ON FUNCTION vorna.empresas_permitidas() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vorna.empresas_permitidas() TO vorna_user;

------------------------------------------------------------------------------
-- Grants and row level security
--
-- A login reads a row only after its role step, and only rows of companies
-- granted to it: by the row's own company, by its owner's (empresa_dona),
-- or, for chambers, their opening records, ranchers and farms, by an address
-- or an order of such a company. Shared by every company, as code lists:
-- destinations, days, typifications, disqualification reasons and control
-- points. Each policy reads the login's companies once per statement (an
-- init plan), never as a join the planner must weigh.
------------------------------------------------------------------------------

DO $$
DECLARE
    v_politica text[];
    v_empresas constant text := '= ANY ((SELECT vorna.empresas_permitidas())::bigint[])';
BEGIN
    FOREACH v_politica SLICE 1 IN ARRAY ARRAY[
            ['empresa', 'codigo_empresa ' || v_empresas],
            ['parametros', 'codigo_empresa ' || v_empresas],
            ['linha_producao', 'codigo_empresa ' || v_empresas],
            ['almoxarifado', 'codigo_empresa ' || v_empresas],
            ['ordem_compra_gado', 'codigo_empresa ' || v_empresas],
            ['registro_abate', 'codigo_empresa ' || v_empresas],
            ['lote_abate', 'empresa_dona ' || v_empresas],
            ['registro_abate_destino', 'empresa_dona ' || v_empresas],
            ['historico_anomalia', 'empresa_dona ' || v_empresas],
            ['endereco_almoxarifado', 'empresa_dona ' || v_empresas],
            ['camara', '(SELECT vorna.papel_ativo()) AND EXISTS (SELECT 1 FROM vorna.endereco_almoxarifado e WHERE e.id_camara = camara.id_camara)'],
            ['historico_abertura_camara', '(SELECT vorna.papel_ativo()) AND EXISTS (SELECT 1 FROM'
                ' vorna.endereco_almoxarifado e WHERE e.id_camara = historico_abertura_camara.id_camara)'],
            ['pecuarista', '(SELECT vorna.papel_ativo()) AND EXISTS (SELECT 1 FROM vorna.ordem_compra_gado oc'
                ' WHERE oc.id_pecuarista = pecuarista.id_pecuarista)'],
            ['propriedade_rural', '(SELECT vorna.papel_ativo()) AND EXISTS (SELECT 1 FROM vorna.ordem_compra_gado oc'
                ' WHERE oc.id_propriedade_rural = propriedade_rural.id_propriedade_rural)'],
            ['usuario_empresa', '(SELECT vorna.papel_ativo()) AND usuario = session_user'],
            ['destino_abate', '(SELECT vorna.papel_ativo())'],
            ['dia', '(SELECT vorna.papel_ativo())'],
            ['tipificacao_gado', '(SELECT vorna.papel_ativo())'],
            ['motivo_desclassificacao', '(SELECT vorna.papel_ativo())'],
            ['ponto_controle', '(SELECT vorna.papel_ativo())']] LOOP
        EXECUTE format('REVOKE ALL ON vorna.%I FROM PUBLIC', v_politica[1]);
        EXECUTE format('GRANT SELECT ON vorna.%I TO vorna_user', v_politica[1]);
        EXECUTE format('ALTER TABLE vorna.%I ENABLE ROW LEVEL SECURITY', v_politica[1]);
        EXECUTE format('DROP POLICY IF EXISTS papel_habilitado ON vorna.%I', v_politica[1]);
        EXECUTE format('CREATE POLICY papel_habilitado ON vorna.%I FOR SELECT TO vorna_user USING (%s)',
                       v_politica[1], v_politica[2]);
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
       AND d.sigla IS NOT NULL;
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
               AND m.codigo IS NOT NULL) c;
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
