#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace r08::search {

// The operators of the search bar, in the order callers count them.
QStringList operatorNames();

enum class CaseMode { Upper, Lower, Exact };

// Changes the case of the unaccented letters only: the database's own
// functions fold the accented ones in the column expression.
QString asciiCase(const QString& text, CaseMode mode);

// Trims blanks and control characters at both ends.
QString trimControls(const QString& text);

// A name written as a double-quoted identifier, inner quotes doubled.
QString quoteIdentifier(const QString& name);

// The name of the bound parameter that carries the search value.
QString searchParamName();

// A search condition: the text holds the column expression and the parameter
// placeholder; the value travels bound, never inside the text. A null value
// binds as NULL (an empty text compares as nothing, as on the production server).
struct Condition {
    QString text;
    QString value;
    bool nullValue = false;
};

// Builds the condition for an operator text on a column, after case folding.
// Throws r08::Error for an unknown operator or an empty column name.
Condition buildCondition(const QString& column, const QString& operatorText, const QString& searchText,
                         CaseMode mode);

// Statement lines of the single-choice window, edited between its marker lines.
QString whereMarker();
QString orderByMarker();
// Replaces what stands between the last WHERE marker and the last ORDER BY
// marker by the WHERE marker and the given line.
QStringList replaceWhere(const QStringList& lines, const QString& whereLine);
// Replaces the last ORDER BY marker and everything after it by the marker and the given line.
QStringList replaceOrderBy(const QStringList& lines, const QString& orderLine);

// Shows the database-wait cursor for its lifetime, also when a failure unwinds.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Sets a flag for its lifetime.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

// The parts both search windows share, created on a parent window.
struct ToolBar {
    QFrame* frame = nullptr;
    QToolButton* ok = nullptr;
    QToolButton* cancel = nullptr;
    QFrame* divider = nullptr;
    QToolButton* find = nullptr;
};
ToolBar createToolBar(QWidget* parent);

struct SearchBar {
    QFrame* panel = nullptr;
    QComboBox* columns = nullptr;
    QComboBox* operators = nullptr;
    QLineEdit* text = nullptr;
    QRadioButton* upper = nullptr;
    QRadioButton* lower = nullptr;
    QRadioButton* exact = nullptr;
    QVBoxLayout* leftColumn = nullptr; // below the combo boxes: room for extra controls
};
SearchBar createSearchBar(QWidget* parent, int height);

CaseMode caseModeOf(const QRadioButton* lower, const QRadioButton* exact);

} // namespace r08::search
