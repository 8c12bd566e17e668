#include "tests/platform/server/ServerTestSupport.h"

#include "platform/server/DemoDatabase.h"
#include "tests/support/Fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace r08::platform::server;
using r08::testing::FixtureBuilder;
using r08::testing::Session;

namespace {

// A normal end leaves the program's own code in exitCode. A crash leaves -1, which cannot pass for
// the 0, 1 or 2 that the tests expect.
struct ToolRun {
    int exitCode;
    QString output;
    QString errors;
};

// Runs the tool to its end with `input` as its whole standard input. The environment replaces the
// child's entirely, so a caller that adds variables starts from a copy of the system's.
ToolRun runTool(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/r08"), arguments);
    process.write(input);
    // The child sees end of file once the written bytes are through. Without this, a program that
    // reads its input to the end would wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Every column the report's statements read, under its name, in its table.
TEST(Schema, HoldsTheColumnsTheReportReads)
{
    // Each second string is split at single spaces below, so a doubled space would ask for a
    // column with an empty name. Where a list runs over several literals, the space before the
    // closing quote keeps two names apart.
    const std::pair<const char*, const char*> tables[] = {
        {"EMPRESA", "CODIGO_EMPRESA LOGOTIPO SIF CIDADE UF"},
        {"PARAMETROS", "CODIGO_EMPRESA DATA_EMISSAO_RELATORIO UTILIZA_DESCLASSIFICACAO_BANDA"},
        {"LINHA_PRODUCAO", "ID_LINHA_PRODUCAO CODIGO_EMPRESA DESCRICAO ATIVA TIPO_PROCESSO SIF LOCAL_PRODUCAO"},
        {"ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO ID_LINHA_PRODUCAO CODIGO_EMPRESA ID_PECUARISTA ID_PROPRIEDADE_RURAL"},
        {"LOTE_ABATE", "ID_LOTE_ABATE ID_ORDEM_COMPRA_GADO SEQUENCIA DATA ID_DESTINO_ABATE"},
        {"REGISTRO_ABATE",
         "ID_REGISTRO_ABATE CODIGO_EMPRESA ID_LOTE_ABATE DATA_ABATE SEQUENCIA_ABATE ID_DIA NUMERO_BRINCO "
         "RESULTADO_CLASSIFICACAO MOTIVO_DESCLASSIFICACAO ID_TIPIFICACAO ID_TIPIFICACAO_B ID_ENDERECO_ALMOXARIFADO "
         "ID_ENDERECO_ALMOXARIFADO_B PROCEDENCIA_CAMARA PROCEDENCIA_CAMARA_B PROCEDENCIA_CLASSFINAL PROCEDENCIA_CLASSFINAL_B"},
        {"TIPIFICACAO_GADO", "ID_TIPIFICACAO_GADO GRAXARIA MOTIVO_DESCLASSIFICACAO"},
        {"DESTINO_ABATE", "ID_DESTINO_ABATE SIGLA DESCRICAO TIPO_DESTINO PRIORIDADE LIMITE_PH ATIVO"},
        {"MOTIVO_DESCLASSIFICACAO", "ID_MOTIVO_DESCLASSIFICACAO CODIGO SIGLA DESCRICAO"},
        {"DIA", "ID_DIA NUMERO_DIA DESCLASSIFICADO"},
        {"HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE RESULTADO_CLASSIFICACAO BANDA PONTO_CONTROLE ID_MOTIVO_DESCLASSIFICACAO"},
        {"HISTORICO_ABERTURA_CAMARA", "ID_CAMARA DATA_ABATE DATA_FECHAMENTO_CAMARA MATURACAO"},
        {"CAMARA", "ID_CAMARA CODIGO_CAMARA NUMERO_CAMARA DESCRICAO ATIVO TIPO_CAMARA"},
        {"ENDERECO_ALMOXARIFADO", "ID_ENDERECO_ALMOXARIFADO ID_CAMARA CODIGO_ALMOXARIFADO"},
        {"ALMOXARIFADO", "CODIGO_ALMOXARIFADO CODIGO_EMPRESA"},
        {"V_DESCRICAO_PONTO_CONTROLE", "PONTO_CONTROLE ORDEM DESCRICAO"},
        {"REGISTRO_ABATE_DESTINO", "ID_REGISTRO_ABATE BANDA ID_DESTINO_ABATE"},
        {"PECUARISTA", "ID_PECUARISTA NOME"},
        {"PROPRIEDADE_RURAL", "ID_PROPRIEDADE_RURAL NOME"},
        {"USUARIO", "USUARIO SENHA_HASH"},
        {"USUARIO_EMPRESA", "USUARIO CODIGO_EMPRESA"},
        {"PAPEL", "NOME SENHA_HASH"},
    };
    FixtureBuilder db;
    for (const auto& [table, columns] : tables) {
        QStringList present;
        // One column name per query, since value() gives a single value. A table with three
        // columns answers at offsets 0, 1 and 2, and the invalid QVariant at offset 3 ends the
        // loop. A missing table ends it at offset 0, and then each of its columns is reported.
        for (int i = 0;; ++i) {
            const QVariant name = db.value(QStringLiteral("SELECT name FROM pragma_table_info('%1') LIMIT 1 OFFSET %2")
                                               .arg(QLatin1String(table))
                                               .arg(i));
            if (!name.isValid())
                break;
            present << name.toString();
        }
        // Only absence fails: extra columns and another order are accepted.
        for (const QString& column : QString::fromLatin1(columns).split(QLatin1Char(' ')))
            EXPECT_TRUE(present.contains(column)) << table << "." << column.toStdString();
    }
    // Keys alone make a row: every other column is optional.
    db.insert("REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 1}})
        .insert("HISTORICO_ANOMALIA", {{"ID_REGISTRO_ABATE", 1}})
        .insert("EMPRESA", {{"CODIGO_EMPRESA", 1}, {"LOGOTIPO", QByteArray("BM\x00\x01", 4)}});
    // The explicit size 4 keeps the zero byte inside the QByteArray. SQLite counts all bytes of a
    // blob but stops at the first zero in a text, so a logo stored as text would give 2 here.
    EXPECT_EQ(db.value(QStringLiteral("SELECT LENGTH(LOGOTIPO) FROM EMPRESA")).toInt(), 4);
}

TEST(Tool, InitDbThenLogin)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vazio.db"));
    // Secrets come from standard input, one per line, never from the command line.
    const QStringList arguments = {QStringLiteral("init-db"), path, QStringLiteral("--user"), QStringLiteral("maria"),
                                   QStringLiteral("--password-stdin"), QStringLiteral("--role-password-stdin")};
    // The order of the lines matters: the first is the login's password and the second the role's,
    // as the session below confirms by using each in its place.
    const QByteArray secrets("m4ria\nPAPEL1\n");
    const ToolRun created = runTool(arguments, QProcessEnvironment::systemEnvironment(), secrets);
    ASSERT_EQ(created.exitCode, 0) << created.errors.toStdString();
    EXPECT_FALSE(created.output.contains(QLatin1String("m4ria")));
    // Owner only, as every file it leaves: no journal files beside it.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vazio.db")});
    {
        // Created as maria and opened as MARIA, so the login has to be found whatever its case. No
        // role password is passed here, so that the next line can check the answer of SET_ROLE
        // itself.
        Session session(path, QStringLiteral("MARIA"), QStringLiteral("m4ria"));
        EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', 'PAPEL1')")).toInt(), 1);
    }

    const ToolRun again = runTool(arguments, QProcessEnvironment::systemEnvironment(), secrets);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("já existe"))) << again.errors.toStdString();
    // The same arguments and secrets as the refused run, so --force alone makes the difference
    // between 1 and 0.
    EXPECT_EQ(runTool(arguments + QStringList{QStringLiteral("--force")}, QProcessEnvironment::systemEnvironment(),
                      secrets)
                  .exitCode,
              0);

    // Or from the environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("R08_PASSWORD"), QStringLiteral("pela-variavel"));
    environment.insert(QStringLiteral("R08_ROLE_PASSWORD"), QStringLiteral("PAPEL2"));
    const QString other = dir.filePath(QStringLiteral("outro.db"));
    ASSERT_EQ(runTool({QStringLiteral("init-db"), other, QStringLiteral("--user"), QStringLiteral("joao")}, environment).exitCode, 0);
    {
        Session session(other, QStringLiteral("joao"), QStringLiteral("pela-variavel"));
        EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', 'PAPEL2')")).toInt(), 1);
    }

    // Refused: a secret on the command line (visible in ps), and a role
    // password the session could never enable.
    const QString third = dir.filePath(QStringLiteral("terceiro.db"));
    // The environment still holds two good passwords, so the option on the command line is the
    // only reason to refuse. The message has to name the option to use instead without repeating
    // the secret.
    const ToolRun onCommandLine = runTool({QStringLiteral("init-db"), third, QStringLiteral("--user"),
                                           QStringLiteral("ana"), QStringLiteral("--password"), QStringLiteral("s3gredo")},
                                          environment);
    EXPECT_EQ(onCommandLine.exitCode, 2);
    EXPECT_TRUE(onCommandLine.errors.contains(QStringLiteral("--password-stdin"))) << onCommandLine.errors.toStdString();
    EXPECT_FALSE(onCommandLine.errors.contains(QStringLiteral("s3gredo")));
    EXPECT_EQ(runTool({QStringLiteral("demo-db"), third, QStringLiteral("--role-password"), QStringLiteral("X")})
                  .exitCode,
              2);
    // A space, a double quote, 31 letters and an empty value. R08_PASSWORD stays good in the
    // copied environment, so the role password alone is at fault, and it must be turned down
    // before the file is created.
    for (const QByteArray& role : {QByteArray("COM ESPACO"), QByteArray("aspas\""), QByteArray(31, 'A'), QByteArray()}) {
        QProcessEnvironment badRole = environment;
        badRole.insert(QStringLiteral("R08_ROLE_PASSWORD"), QString::fromLatin1(role));
        const ToolRun refused =
            runTool({QStringLiteral("init-db"), third, QStringLiteral("--user"), QStringLiteral("ana")}, badRole);
        EXPECT_EQ(refused.exitCode, 1) << role.constData();
        EXPECT_TRUE(refused.errors.contains(QStringLiteral("VORNA_USER"))) << refused.errors.toStdString();
        EXPECT_FALSE(QFile::exists(third));
    }

    // A command without its path and an unknown command are both errors of usage, hence 2 and not
    // 1.
    EXPECT_EQ(runTool({QStringLiteral("init-db")}).exitCode, 2);
    EXPECT_EQ(runTool({QStringLiteral("sem-comando")}).exitCode, 2);
}

TEST(Tool, DemoDbPrintsWhatItMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    const ToolRun run = runTool({QStringLiteral("demo-db"), path, QStringLiteral("--days"), QStringLiteral("2"),
                             QStringLiteral("--animals"), QStringLiteral("20"), QStringLiteral("--seed"), QStringLiteral("3")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("SERVER NAME=sqlite:") + path));
    EXPECT_TRUE(run.output.contains(QLatin1String("USER NAME=DEMO")));
    EXPECT_TRUE(run.output.contains(QLatin1String("Dia com mais abates: ")));
    // The role password is needed here, since without the role the count below could not read
    // REGISTRO_ABATE.
    Session session(path, kDemoUser, QStringLiteral("demo"), kDemoRolePassword);
    EXPECT_EQ(session.value(QStringLiteral("SELECT COUNT(DISTINCT DATA_ABATE) FROM REGISTRO_ABATE")).toInt(), 2);

    // 2000000000 still fits a signed 32-bit integer, whose largest value is 2147483647, so it must
    // be refused for its size and not because it cannot be read as a number.
    for (const char* animals : {"muitos", "50001", "2000000000"}) {
        const ToolRun refused = runTool({QStringLiteral("demo-db"), dir.filePath(QStringLiteral("x.db")),
                                         QStringLiteral("--animals"), QString::fromLatin1(animals)});
        EXPECT_EQ(refused.exitCode, 1) << animals;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.db"))));
    }
    EXPECT_EQ(runTool({QStringLiteral("demo-db"), dir.filePath(QStringLiteral("x.db")), QStringLiteral("--days"),
                       QStringLiteral("367")})
                  .exitCode,
              1);
}

TEST(Tool, DemoDbStoppedBySigtermLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.db"));
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/r08"),
                  {QStringLiteral("demo-db"), path, QStringLiteral("--days"), QStringLiteral("300"),
                   QStringLiteral("--animals"), QStringLiteral("20000")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Once its work files hold some animals, it is in the middle of its work.
    const auto written = [&] {
        // Hidden files are counted too, since the work files need not be visible ones. The wait
        // below ends once the sum passes 256 * 1024 = 262144 bytes.
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            bytes += file.size();
        return bytes;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return written() > 256 * 1024; }, 60000)) << written() << " bytes written";
    // If the program had already finished, the signal would reach nothing and the checks below
    // would say nothing about an interrupted run.
    ASSERT_EQ(process.state(), QProcess::Running);
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(20000));
    // QProcess reports CrashExit for a child killed by a signal. Cleaning up and then leaving with
    // an ordinary exit code would fail here.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ends by the signal it got";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
