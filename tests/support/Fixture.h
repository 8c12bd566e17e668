#pragma once

// Small embedded databases for tests of every layer.
//
//   r08::testing::FixtureBuilder db;   // empty schema, one login, role password set
//   db.allowCompany(1)
//     .insert("EMPRESA", {{"CODIGO_EMPRESA", 1}, {"SIF", "1234"}})
//     .insert("REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 10}, {"DATA_ABATE", QDate(2026, 3, 2)}});
//   // connect with db.serverName() ("sqlite:<path>"), db.user(), db.password();
//   // enable the role VORNA_USER with db.rolePassword().
//
// Only the columns given are written; every other column is NULL. Values are
// bound: QDate becomes 'YYYY-MM-DD 00:00:00', QDateTime 'YYYY-MM-DD HH:MM:SS',
// QByteArray a BLOB, a null QVariant NULL. The file lives in a temporary
// folder removed with the builder. Failures throw r08::Error.

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace r08::testing {

class FixtureBuilder {
public:
    using Row = std::vector<std::pair<QString, QVariant>>;

    // Passwords are hashed with few iterations so that logins stay fast.
    explicit FixtureBuilder(const QString& user = QStringLiteral("TESTE"),
                            const QString& password = QStringLiteral("senha-teste"),
                            const QString& rolePassword = QStringLiteral("PAPEL0TESTE"));
    ~FixtureBuilder();
    FixtureBuilder(const FixtureBuilder&) = delete;
    FixtureBuilder& operator=(const FixtureBuilder&) = delete;

    QString path() const;
    QString serverName() const { return QStringLiteral("sqlite:") + path(); }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString rolePassword() const { return m_rolePassword; }

    FixtureBuilder& insert(const QString& table, const Row& columns);
    // Runs statements without parameters (DELETE, UPDATE, ...).
    FixtureBuilder& exec(const QString& sql);
    // Lets the fixture's user work for the company (VORNA.PERMISSAO_EMPRESA).
    FixtureBuilder& allowCompany(qint64 companyCode);
    FixtureBuilder& addUser(const QString& user, const QString& password);
    // First column of the first row, or an invalid QVariant without rows.
    QVariant value(const QString& sql) const;

    // The builder's own connection (no login, no server routines).
    sqlite3* handle() const;

    static constexpr int kHashIterations = 2;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_user;
    QString m_password;
    QString m_rolePassword;
};

} // namespace r08::testing
