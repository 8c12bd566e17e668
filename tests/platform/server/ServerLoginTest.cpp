/*
 * Follows a password from its stored hash to an opened table. A Session logs in while it is being
 * constructed and throws an Error on refusal, whereas enabling the role is an SQL call on a
 * session that is already open; the tables can be read after both have succeeded. Other tests
 * cover files that can't be logged in to and the creation of new ones. Digests of the file before
 * and after a step show that it wrote nothing.
 */
#include "tests/platform/server/ServerTestSupport.h"

#include "platform/server/Database.h"
#include "platform/server/PasswordHash.h"
#include "platform/server/Schema.h"
#include "tests/support/Fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>

using r08::Error;
using namespace r08::platform::server;
using r08::testing::FixtureBuilder;
using r08::testing::Session;

namespace {

// Hashes the whole file, so a change to a single byte shows. Callers take one digest before a step
// and compare it with another taken after.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// An empty result means that the login worked. The session lives only inside the try block, so its
// connection is closed again before the function returns.
QString attachError(const QString& path, const QString& user, const QString& password)
{
    try {
        Session session(path, user, password);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(PasswordHash, StoresSaltedHashAndVerifies)
{
    // The second argument is the number of iterations, which becomes the second field of the
    // stored text; fields are separated by "$". A small number keeps the test quick.
    const QString hash = hashPassword(QStringLiteral("çenha"), 3);
    EXPECT_TRUE(hash.startsWith(QLatin1String("pbkdf2-sha256$3$")));
    EXPECT_FALSE(hash.contains(QStringLiteral("çenha")));
    EXPECT_NE(hash, hashPassword(QStringLiteral("çenha"), 3)) << "salt must differ";
    EXPECT_TRUE(verifyPassword(QStringLiteral("çenha"), hash));
    // Passwords must match exactly: here just the case of the first letter differs.
    EXPECT_FALSE(verifyPassword(QStringLiteral("Çenha"), hash));
    EXPECT_FALSE(verifyPassword(QString(), hash));
    // In turn: no text at all, a missing digest field, another scheme's name, and a count of zero
    // with fields that are otherwise well formed.
    for (const char* broken : {"", "pbkdf2-sha256$3$AAAA", "md5$3$AAAA$AAAA", "pbkdf2-sha256$0$QUJD$QUJD"})
        EXPECT_FALSE(verifyPassword(QStringLiteral("x"), QString::fromLatin1(broken))) << broken;
}

TEST(PasswordHash, IterationsBeyondTheCapAreNoHashOfOurs)
{
    // 2,000,000,000 iterations would keep a login busy for hours.
    const QString salt = QString::fromLatin1(QByteArray("salt").toBase64());
    // Salt and digest are valid Base64, and the digest has the 32 bytes of SHA-256, so the count
    // is the one thing that can cause the refusal.
    const QString digest = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    QElapsedTimer timer;
    timer.start();
    // The first three are too large, and 99999999999 doesn't even fit in 32 bits. The others show
    // that the count must be plain digits, with no sign, blank or leading zero.
    for (const QString& count : {QStringLiteral("2000000000"), QStringLiteral("1000001"), QStringLiteral("99999999999"),
                                 QStringLiteral("+5"), QStringLiteral(" 5"), QStringLiteral("05"), QStringLiteral("-1")}) {
        const QString stored = QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(count, salt, digest);
        EXPECT_FALSE(parseStoredHash(stored).has_value()) << count.toStdString();
        EXPECT_FALSE(verifyPassword(QStringLiteral("x"), stored)) << count.toStdString();
    }
    // Fourteen calls within two seconds show that the count is refused before any hashing starts.
    // The time is read here because the next call really does run as many iterations as the cap
    // allows.
    EXPECT_LT(timer.elapsed(), 2000);
    // Five more than the cap are asked for. A hash stored with that count could not be verified
    // later, so hashPassword lowers it to the cap.
    const auto parsed = parseStoredHash(hashPassword(QStringLiteral("x"), kMaxHashIterations + 5));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->iterations, kMaxHashIterations) << "a new hash never goes beyond the cap";
}

TEST(PasswordHash, MatchesPbkdf2ReferenceVector)
{
    // PBKDF2-HMAC-SHA256("password", "salt", 2), the published test vector.
    const QString stored = QStringLiteral("pbkdf2-sha256$2$%1$%2")
                               .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                    QString::fromLatin1(QByteArray::fromHex("ae4d0c95af6b46d32d0adff928f06dd0"
                                                                           "2a303f8ef3c251dfd6e2d85a95474c43")
                                                            .toBase64()));
    EXPECT_TRUE(verifyPassword(QStringLiteral("password"), stored));
    EXPECT_FALSE(verifyPassword(QStringLiteral("passwore"), stored));
}

// User names are accepted in any case and with blanks around them, while passwords must match
// exactly. An unknown user and a wrong password get the same message, so the answer doesn't tell
// which of the two was wrong. The case with the upper-cased password needs a fixture password that
// contains a lower-case letter.
TEST(Login, AcceptsOnlyTheRightUserAndPassword)
{
    FixtureBuilder db;
    const QString denied = QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado");
    struct Case {
        QString user;
        QString password;
        QString error;
    } cases[] = {
        {db.user(), db.password(), QString()},
        {db.user().toLower(), db.password(), QString()},
        {QStringLiteral(" teste "), db.password(), QString()},
        {QStringLiteral("OUTRO"), db.password(), denied},
        {db.user(), db.password().toUpper(), denied},
        {db.user(), QString(), denied},
        {QString(), QString(), denied},
    };
    const QByteArray before = digestOf(db.path());
    for (const Case& c : cases)
        EXPECT_EQ(attachError(db.path(), c.user, c.password), c.error) << c.user.toStdString();
    EXPECT_EQ(digestOf(db.path()), before) << "logging in must not write to the file";

    // The name is typed in lower case, but DB_USER answers with the upper-case form.
    Session session(db.path(), QStringLiteral("teste"), db.password());
    EXPECT_EQ(session.text(QStringLiteral("SELECT DB_USER()")), QStringLiteral("TESTE"));
    EXPECT_EQ(session.text(QStringLiteral("SELECT DUMMY FROM DUAL")), QStringLiteral("X"));
}

TEST(Login, RefusesFilesThatAreNotModuleDatabases)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("texto.db"));
    {
        // The inner block closes the file, which writes out its buffer before the login tries to
        // read it.
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray("isto não é um banco de dados\n").repeated(200));
    }
    const QString plain = dir.filePath(QStringLiteral("outro.db"));
    {
        // This is a real SQLite database with a user table of the expected name, which must not be
        // enough to pass for one of the module's.
        RawConnection connection(plain, true);
        execute(connection.handle(), QStringLiteral("CREATE TABLE USUARIO (USUARIO TEXT, SENHA_HASH TEXT)"));
    }
    const QString empty = dir.filePath(QStringLiteral("vazio.db"));
    // Opening for writing creates the file, and the temporary QFile closes it at once. SQLite
    // takes a file of zero bytes for an empty database, so it gets the second message and not the
    // one for the text file.
    QFile(empty).open(QIODevice::WriteOnly);

    struct Case {
        QString path;
        const char* message;
    } cases[] = {
        {text, "\" não é um banco de dados."},
        {plain, "\" não é um banco de dados do módulo R08."},
        {empty, "\" não é um banco de dados do módulo R08."},
    };
    for (const Case& c : cases) {
        const QByteArray before = digestOf(c.path);
        const QString error = attachError(c.path, QStringLiteral("TESTE"), QStringLiteral("x"));
        // The message holds the path, which changes with each run, so its ending and the path are
        // checked separately.
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_EQ(digestOf(c.path), before);
    }
}

TEST(Login, RoleNeedsItsOwnPassword)
{
    FixtureBuilder db;
    Session session(db.path(), db.user(), db.password());
    EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(db.rolePassword())).toInt(), 1);
    // The role's name is accepted in lower case and reported in upper case. A NULL password gets
    // the same error as a wrong one, while an unknown role has its own code even when the password
    // is right.
    EXPECT_EQ(session.error(QStringLiteral("SELECT SET_ROLE('vorna_user', 'errada')")),
              QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'VORNA_USER'"));
    EXPECT_EQ(session.error(QStringLiteral("SELECT SET_ROLE('VORNA_USER', NULL)")),
              QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'VORNA_USER'"));
    EXPECT_EQ(session.error(QStringLiteral("SELECT SET_ROLE('OUTRO', '%1')").arg(db.rolePassword())),
              QStringLiteral("ORA-01919: a função 'OUTRO' não existe"));
}

TEST(Login, TablesStayClosedUntilTheRoleIsEnabled)
{
    FixtureBuilder db;
    // With one row in the table, the count of 1 at the end shows that the data is really being
    // read.
    db.insert("DIA", {{"ID_DIA", 1}, {"NUMERO_DIA", "7"}});
    Session session(db.path(), db.user(), db.password());
    // The plain tables, a view over them and a routine that reads them are
    // all refused; the connection's own tables are not.
    for (const char* sql : {"SELECT COUNT(*) FROM DIA", "SELECT COUNT(*) FROM main.USUARIO",
                            "SELECT COUNT(*) FROM V_DESCRICAO_PONTO_CONTROLE", "SELECT VORNA_PERMISSAO_EMPRESA(1)"})
        EXPECT_FALSE(session.error(QString::fromLatin1(sql)).isEmpty()) << sql;
    EXPECT_EQ(session.value(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN")).toInt(), 0);
    EXPECT_FALSE(session.error(QStringLiteral("SELECT SET_ROLE('VORNA_USER', 'errada')")).isEmpty());
    EXPECT_FALSE(session.error(QStringLiteral("SELECT COUNT(*) FROM DIA")).isEmpty()) << "a wrong password opens nothing";
    EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(db.rolePassword())).toInt(), 1);
    EXPECT_EQ(session.value(QStringLiteral("SELECT COUNT(*) FROM DIA")).toInt(), 1);
}

TEST(CreateDatabase, MakesAnEmptyDatabaseOnceAndLogsIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novo.db"));
    // The braces hold the user, the user's password and the role's password, as the login below
    // shows; the 2 is the iteration count.
    createDatabaseFile(path, {QStringLiteral("ana"), QStringLiteral("s3nha"), QStringLiteral("ROLE1")}, 2);
    {
        // The block ends the session, so no connection is open when the file is digested and later
        // replaced.
        Session session(path, QStringLiteral("ANA"), QStringLiteral("s3nha"));
        EXPECT_EQ(session.value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', 'ROLE1')")).toInt(), 1);
        EXPECT_EQ(session.value(QStringLiteral("SELECT COUNT(*) FROM REGISTRO_ABATE")).toInt(), 0);
    }
    const QByteArray before = digestOf(path);
    // Without the last argument an existing file is refused. It must stay as it was, with no
    // temporary file left beside it.
    EXPECT_THROW(createDatabaseFile(path, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, 2), Error);
    EXPECT_EQ(digestOf(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

    // With true as the last argument the file is replaced as a whole: the old user is gone and the
    // new one can log in.
    createDatabaseFile(path, {QStringLiteral("bia"), QStringLiteral("b"), QStringLiteral("R")}, 2, true);
    EXPECT_FALSE(attachError(path, QStringLiteral("ANA"), QStringLiteral("s3nha")).isEmpty());
    EXPECT_TRUE(attachError(path, QStringLiteral("BIA"), QStringLiteral("b")).isEmpty());

    // An empty user password is refused, even though the file does not exist yet.
    EXPECT_THROW(createDatabaseFile(dir.filePath(QStringLiteral("sem.db")), {QStringLiteral("x"), QString(), QStringLiteral("z")}, 2),
                 Error);
}
