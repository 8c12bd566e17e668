/*
 * Turns what a user enters in a search window into a SQL condition with a bound value, places such
 * lines in a statement, and builds the widgets the search windows share. buildCondition folds and
 * trims the typed text, wraps the quoted column in the matching database function and chooses
 * between LIKE and a comparison operator. replaceWhere and replaceOrderBy find their places by
 * marker lines and write the markers back, so the same statement can be edited again and again.
 * Nothing is kept between calls except the cursor that WaitCursor pushes onto the application's
 * stack.
 */
#include "search/SearchSupport.h"

#include "platform/Error.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace r08::search {

// The order carries meaning: buildCondition accepts the entries from index 3 on as comparison
// operators and writes them into the SQL as they stand, while the three before them select LIKE
// patterns.
QStringList operatorNames()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString asciiCase(const QString& text, CaseMode mode)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Only a to z moves, by the fixed distance of 32: 'a' (97) becomes 'A' (65), while 'é'
        // (233) lies outside the range and stays. Exact matches neither branch, so the text comes
        // back unchanged.
        if (mode == CaseMode::Upper && u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
        else if (mode == CaseMode::Lower && u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Everything up to the space character (0x20) counts as blank, so tabs and line ends go too,
    // but a no-break space (0xA0) stays. For text made only of blanks, begin reaches end, the
    // second loop does not run and the result is empty.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling keeps an inner quote from ending the identifier early: A"B is written as "A""B".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString searchParamName()
{
    return QStringLiteral("VALOR_PESQUISA");
}

Condition buildCondition(const QString& column, const QString& operatorText, const QString& searchText,
                         CaseMode mode)
{
    // Checked before quoting, because an empty name would otherwise turn into a pair of quotes and
    // fail only at the server.
    if (column.isEmpty())
        throw Error(QStringLiteral("Informe a coluna da pesquisa."));

    QString expression = quoteIdentifier(column);
    // The column gets the same folding as the typed text, so both sides of the comparison agree.
    // In Exact mode neither side is changed.
    if (mode == CaseMode::Upper)
        expression = QStringLiteral("UPPER(%1)").arg(expression);
    else if (mode == CaseMode::Lower)
        expression = QStringLiteral("LOWER(%1)").arg(expression);

    // Trimming comes before the percent signs are added; otherwise a blank typed at the end would
    // stay inside the pattern and have to match as well.
    const QString value = trimControls(asciiCase(searchText, mode));
    const QString placeholder = QLatin1Char(':') + searchParamName();

    Condition c;
    // The three LIKE forms differ only in where the percent sign goes. With column NOME, mode
    // Upper and text "ab", "Iniciado" gives the value AB%, "Finalizado" %AB and "Contendo" %AB%,
    // each under the text UPPER("NOME") LIKE :VALOR_PESQUISA.
    if (operatorText == QLatin1String("Iniciado")) {
        c.value = value + QLatin1Char('%');
    } else if (operatorText == QLatin1String("Finalizado")) {
        c.value = QLatin1Char('%') + value;
    } else if (operatorText == QLatin1String("Contendo")) {
        // The list is searched for a whole entry, so only one of the six fixed operators can
        // become part of the SQL text.
        c.value = QLatin1Char('%') + value + QLatin1Char('%');
    } else if (operatorNames().mid(3).contains(operatorText)) {
        c.text = expression + QLatin1Char(' ') + operatorText + QLatin1Char(' ') + placeholder;
        c.value = value;
        // Only comparisons can carry a null value. An empty LIKE search still holds its percent
        // sign and is bound as ordinary text.
        c.nullValue = value.isEmpty();
        return c;
    } else {
        throw Error(QStringLiteral("Informe o operador da pesquisa."));
    }
    c.text = expression + QStringLiteral(" LIKE ") + placeholder;
    return c;
}

QString whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

namespace {

qsizetype lastLineContaining(const QStringList& lines, const QString& marker)
{
    // Searches from the end, so an earlier copy of the marker, in a subquery for example, is
    // passed over. The marker may share its line with other text; the index is that of the whole
    // line, or -1 when there is none.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

} // namespace

QStringList replaceWhere(const QStringList& lines, const QString& whereLine)
{
    qsizetype where = lastLineContaining(lines, whereMarker());
    qsizetype order = lastLineContaining(lines, orderByMarker());
    if (where < 0 || order < 0 || order < where) {
        // Markers lost: the condition still goes before the ordering, never after it.
        if (order < 0)
            order = lines.size();
        where = order;
    }
    QStringList out = lines.mid(0, where);
    out << whereMarker() << whereLine;
    out << lines.mid(order);
    return out;
}

QStringList replaceOrderBy(const QStringList& lines, const QString& orderLine)
{
    const qsizetype order = lastLineContaining(lines, orderByMarker());
    // Without a marker the ordering is added after the whole statement. The marker written with it
    // lets a later call, or replaceWhere, find the place.
    QStringList out = order < 0 ? lines : lines.mid(0, order);
    out << orderByMarker() << orderLine;
    return out;
}

WaitCursor::WaitCursor()
{
    // Qt keeps override cursors on a stack, so nested guards work as long as each push has its one
    // restore in the destructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

namespace {

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for example in the search text.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    // Navy while it can be clicked; the style's grey when disabled.
    QPalette p = b->palette();
    p.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128));
    p.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(p);
    return b;
}

} // namespace

ToolBar createToolBar(QWidget* parent)
{
    ToolBar t;
    t.frame = new QFrame(parent);
    t.frame->setObjectName(QStringLiteral("ToolBar1"));
    t.frame->setFixedHeight(37);
    // A plain frame does not paint its own background by default; without this the white set below
    // would not show.
    t.frame->setAutoFillBackground(true);
    QPalette p = t.frame->palette();
    p.setColor(QPalette::Window, Qt::white);
    t.frame->setPalette(p);

    t.ok = toolButton(t.frame, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    t.cancel = toolButton(t.frame, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                          QStyle::SP_DialogCancelButton);
    t.divider = new QFrame(t.frame);
    t.divider->setFrameShape(QFrame::VLine);
    t.divider->setFrameShadow(QFrame::Sunken);
    t.find = toolButton(t.frame, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                        QStyle::SP_FileDialogContentsView);
    // Starts disabled; the caller enables it when a search is possible.
    t.find->setEnabled(false);

    auto* row = new QHBoxLayout(t.frame);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addWidget(t.ok);
    row->addWidget(t.cancel);
    row->addWidget(t.divider);
    row->addWidget(t.find);
    row->addStretch();
    return t;
}

SearchBar createSearchBar(QWidget* parent, int height)
{
    // The struct holds plain pointers. Qt's parent chain owns the widgets, so they must not be
    // used after the parent window is destroyed.
    SearchBar s;
    s.panel = new QFrame(parent);
    s.panel->setObjectName(QStringLiteral("Panel1"));
    s.panel->setFixedHeight(height);
    s.panel->setFrameShape(QFrame::StyledPanel);

    s.columns = new QComboBox(s.panel);
    s.columns->setObjectName(QStringLiteral("ComboBox1"));
    s.columns->setFixedWidth(145);
    s.operators = new QComboBox(s.panel);
    s.operators->setObjectName(QStringLiteral("ComboBox2"));
    s.operators->addItems(operatorNames());
    // Wide enough for its longest operator with the style's arrow.
    s.operators->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The size hint depends on the entries, so they have to be added before the width is fixed
    // here.
    s.operators->setFixedWidth(std::max(81, s.operators->sizeHint().width()));
    s.text = new QLineEdit(s.panel);
    s.text->setObjectName(QStringLiteral("Word_Search"));
    s.text->setFixedWidth(196);

    s.upper = new QRadioButton(QStringLiteral("&Maiúsculas"), s.panel);
    s.upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons with the same parent exclude each other, so the three need no button group but
    // must all stay children of the panel.
    s.upper->setChecked(true);
    s.lower = new QRadioButton(QStringLiteral("Mi&núsculas"), s.panel);
    s.lower->setObjectName(QStringLiteral("RadioMinuscula"));
    s.exact = new QRadioButton(QStringLiteral("&Idêntico"), s.panel);
    s.exact->setObjectName(QStringLiteral("RadioIdentico"));

    auto* fields = new QHBoxLayout;
    fields->setSpacing(3);
    fields->addWidget(s.columns);
    fields->addWidget(s.operators);
    fields->addWidget(s.text);
    fields->addStretch();

    s.leftColumn = new QVBoxLayout;
    s.leftColumn->setSpacing(0);
    s.leftColumn->addLayout(fields);
    s.leftColumn->addStretch();

    auto* radios = new QVBoxLayout;
    radios->setSpacing(0);
    radios->addWidget(s.upper);
    radios->addWidget(s.lower);
    radios->addWidget(s.exact);

    auto* row = new QHBoxLayout(s.panel);
    row->setContentsMargins(4, 2, 4, 2);
    // The stretch factor gives spare width to the left column and keeps the radio buttons at the
    // right edge.
    row->addLayout(s.leftColumn, 1);
    row->addLayout(radios);
    return s;
}

CaseMode caseModeOf(const QRadioButton* lower, const QRadioButton* exact)
{
    // The upper button is not needed: Upper is the answer whenever neither of the other two is
    // checked.
    if (lower->isChecked())
        return CaseMode::Lower;
    if (exact->isChecked())
        return CaseMode::Exact;
    return CaseMode::Upper;
}

} // namespace r08::search
