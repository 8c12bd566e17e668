#pragma once

#include "platform/data/RewriteRules.h"
#include "platform/data/SqlLexer_p.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace r08::platform::data::detail {

// The one token walk over a statement written for the production server,
// shared by every dialect that rewrites it: the role statement, an anonymous
// block that calls one routine (SELECT call), DELETE without FROM, dotted
// names (a table without its schema, a routine under the dialect's own
// name), and the words of the rules. String literals, quoted names, comments
// and placeholders stay as written. A dialect says how each case reads in
// its tongue.
class OracleRewriter : protected SqlTokens {
public:
    OracleRewriter(const QString& sql, const RewriteRules& rules) : SqlTokens(sql), m_rules(rules) {}
    virtual ~OracleRewriter() = default;
    OracleRewriter(const OracleRewriter&) = delete;
    OracleRewriter& operator=(const OracleRewriter&) = delete;

    QString run();

protected:
    // SET ROLE r IDENTIFIED BY p: the statement to send instead (or a refusal).
    virtual QString setRoleStatement(const QString& role, const QString& password) const = 0;
    // The name a dotted routine is called by, from its two or three parts and
    // whether the first is one of the rules' schemas; empty: as written.
    virtual QString routineName(const QStringList& parts, bool schema) const = 0;
    // A call written as something else than a call (a row form): true when
    // written; the arguments end at `close`.
    virtual bool rewriteCall(const QStringList& parts, bool schema, int close, QString& out)
    {
        return false;
    }
    // LISTAGG at `word`, its '(' at `open`: the last token consumed.
    virtual int rewriteListagg(int word, int open, QString& out) = 0;

    bool isSchema(int i) const { return m_rules.schemas.contains(m_tokens[i].text(m_sql).toString().toUpper()); }
    QString word(int i) const { return m_tokens[i].text(m_sql).toString(); }

    const RewriteRules& m_rules;
    QHash<int, QString> m_afterToken; // text written after a token (the end of a row form)

private:
    // For "BEGIN name[(...)]; END[;]" alone, the index of the ';' after the
    // call (where output stops), and the call's first token; -1 otherwise.
    int blockCallEnd(int begin, int& call) const;
    int rewriteWord(int i, QString& out, bool blockCall);
};

} // namespace r08::platform::data::detail
