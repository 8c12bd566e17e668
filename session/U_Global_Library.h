#pragma once

#include "platform/data/Connection.h"

#include <QObject>
#include <QString>

#include <optional>

namespace r08::session {

// Keeps the module's one database connection and prepares every fresh opening
// of it: database role, national-language settings and the default company.
class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject* owner = nullptr);
    ~TGlobal_Library() override;

    // The connection of the module; every statement runs on it.
    platform::data::Connection DBXConnection;

    // Connect steps; bound to the connection's after-connect event.
    void DBXConnectionAfterConnect(platform::data::Connection& connection);

    // Makes the given company current on the connection.
    void SetEmpresa(double codigo_empresa);

    // Forgets the company set since the last DBSyncXE: the next opening starts
    // from the settings' default company.
    void newSession();

private:
    // The company last made current by SetEmpresa. A lost connection that
    // reopens on its own gets it back, not the default company.
    std::optional<double> m_companySet;
};

// The session object of the module; null before start-up and after LibExit.
extern TGlobal_Library* Global_Library;

// The connection of Global_Library; throws when the module has no session.
platform::data::Connection& mainConnection();

// The module's short date format (day, month, four-digit year), Qt notation.
QString shortDateFormat();

// Reads the "DEFAULT COMPANY" value as a number in the locale's notation;
// anything that is not a number reads as 0.
double defaultCompanyValue(const QString& text);

} // namespace r08::session
