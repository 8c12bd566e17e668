/*
 * Turns typed tables into spreadsheet files, either an .xlsx workbook built through libxlsxwriter
 * or a semicolon-separated CSV. Both paths sort cells with the same kindOf, so a value counts as
 * number, date or text alike in the two formats. For .xlsx, each table becomes a sheet of one open
 * workbook, which is written to disk on closing and then renamed onto the target. For CSV, encoded
 * lines gather in a buffer that is passed in batches to a QSaveFile and committed at the end.
 * Library and file failures that the code tests for surface as Error.
 */
#include "platform/report/Spreadsheet.h"

#include "platform/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

namespace r08::platform::report {

namespace {

enum class CellKind { Empty, Number, Date, DateTime, Text };

// Decides by the stored type and not by the content: a QString holding "123" is Text, while an int
// 123 is Number. Types not listed, booleans among them, fall to Text and are written through
// toString().
CellKind kindOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return CellKind::Empty;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return CellKind::Number;
    case QMetaType::QDate: return CellKind::Date;
    case QMetaType::QDateTime: return CellKind::DateTime;
    default: return CellKind::Text;
    }
}

lxw_datetime toLxw(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    // Milliseconds go into the fractional seconds the library takes: 5 s and 250 ms become 5.25.
    return lxw_datetime{d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
}

// Characters a column needs for a cell, roughly as a spreadsheet measures.
int widthOf(const QVariant& v, CellKind kind)
{
    switch (kind) {
    case CellKind::Empty: return 0;
    case CellKind::Date: return 10;
    case CellKind::DateTime: return 16;
    // Whole values are measured without decimals and others with two, plus one: 1234 gives 5 and
    // 12.5 ("12.50") gives 6. The column's own number pattern is not consulted.
    case CellKind::Number: return int(QString::number(v.toDouble(), 'f', v.toDouble() == qRound64(v.toDouble()) ? 0 : 2).size()) + 1;
    case CellKind::Text: {
        int widest = 0;
        // A text of several lines needs the width of its longest line, not of the whole:
        // "ab\nabcd" gives 4.
        for (const QString& line : v.toString().split(u'\n'))
            widest = std::max(widest, int(line.size()));
        return widest;
    }
    }
    return 0;
}

// Turns a libxlsxwriter status into an exception, so one refused cell, such as a text over the
// format's length limit, abandons the whole workbook. `what` is the sheet name, or the closing
// step.
void check(lxw_error status, const QString& what)
{
    if (status != LXW_NO_ERROR)
        throw Error(QStringLiteral("Não foi possível gravar a planilha (%1: %2).")
                        .arg(what, QString::fromUtf8(lxw_strerror(status))));
}

// Owns the library's workbook, along with its sheets and formats, which are freed when it is
// closed. On the normal path close() must be called, because it reports a failed write; the
// destructor drops the status and serves for unwinding.
class Workbook {
public:
    explicit Workbook(const QString& fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        // Its own work files go beside the target, not in a shared folder.
        m_tmpdir = QFile::encodeName(QFileInfo(fileName).absolutePath());
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(path.constData(), &options);
        if (!m_book)
            throw Error(QStringLiteral("Não foi possível criar a planilha %1.").arg(QDir::toNativeSeparators(fileName)));
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook* get() const { return m_book; }
    void close()
    {
        // The pointer is given up before closing, since workbook_close frees the workbook even
        // when it fails. If check then throws, the destructor finds null and does not close it a
        // second time.
        lxw_workbook* book = std::exchange(m_book, nullptr);
        check(workbook_close(book), QStringLiteral("fechamento"));
    }

private:
    lxw_workbook* m_book = nullptr;
    // A member, so that the bytes behind options.tmpdir outlive the constructor and last until the
    // workbook is closed.
    QByteArray m_tmpdir;
};

void writeSheet(lxw_workbook* book, const SheetTable& table)
{
    const QByteArray name = table.name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    // The library returns null for a name it does not accept, such as one already used in the
    // workbook or longer than 31 characters.
    if (!sheet)
        throw Error(QStringLiteral("Não foi possível criar a folha %1 da planilha.").arg(table.name));

    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xC0C0C0);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // One entry per header column, indexed by writeRow. A null entry means the default format; a
    // column without a pattern still gets plain bold in the totals. numberFormats may be shorter
    // than headers.
    std::vector<lxw_format*> numbers;
    std::vector<lxw_format*> boldNumbers;
    for (int c = 0; c < int(table.headers.size()); ++c) {
        const QString pattern = c < table.numberFormats.size() ? table.numberFormats.at(c) : QString();
        lxw_format* f = nullptr;
        lxw_format* b = bold;
        if (!pattern.isEmpty()) {
            f = workbook_add_format(book);
            format_set_num_format(f, pattern.toUtf8().constData());
            b = workbook_add_format(book);
            format_set_num_format(b, pattern.toUtf8().constData());
            format_set_bold(b);
        }
        numbers.push_back(f);
        boldNumbers.push_back(b);
    }

    std::vector<int> widths(size_t(table.headers.size()), 0);
    for (int c = 0; c < int(table.headers.size()); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), table.headers.at(c).toUtf8().constData(), header),
              table.name);
        // The header sets the least width: "Total" starts its column at 7, and wider cells raise
        // it later.
        widths[size_t(c)] = int(table.headers.at(c).size()) + 2;
    }

    // Row 0 holds the headers. The counter is shared by both loops below, so the totals follow
    // straight after the data.
    lxw_row_t row = 1;
    const auto writeRow = [&](const QVariantList& cells, bool inBold) {
        // Cells beyond the last header are dropped, which also keeps the format and width vectors
        // within bounds; a short row leaves its remaining columns empty.
        for (int c = 0; c < int(cells.size()) && c < int(widths.size()); ++c) {
            const QVariant& v = cells.at(c);
            const CellKind kind = kindOf(v);
            const lxw_col_t col = lxw_col_t(c);
            lxw_error status = LXW_NO_ERROR;
            switch (kind) {
            case CellKind::Empty: break;
            case CellKind::Number:
                status = worksheet_write_number(sheet, row, col, v.toDouble(),
                                                inBold ? boldNumbers[size_t(c)] : numbers[size_t(c)]);
                break;
            case CellKind::Date: {
                lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
                status = worksheet_write_datetime(sheet, row, col, &d, date);
                break;
            }
            case CellKind::DateTime: {
                lxw_datetime d = toLxw(v.toDateTime());
                status = worksheet_write_datetime(sheet, row, col, &d, dateTime);
                break;
            }
            case CellKind::Text:
                status = worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(),
                                                inBold ? bold : text);
                break;
            }
            check(status, table.name);
            widths[size_t(c)] = std::max(widths[size_t(c)], widthOf(v, kind) + 1);
        }
        ++row;
    };
    for (const QVariantList& cells : table.rows)
        writeRow(cells, false);
    // Taken before the totals move the counter: with three data rows, row stands at 4 and the
    // filter ends at 3.
    const lxw_row_t lastDataRow = row - 1;
    for (const QVariantList& cells : table.totals)
        writeRow(cells, true);

    // Widths are known once all rows are written; a long text widens its column to 80 at most.
    for (int c = 0; c < int(widths.size()); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)], 80), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    // Without headers there is no last column to name, as size() - 1 would be negative. Without
    // data rows lastDataRow is 0, and the range is stretched to row 1.
    if (!table.headers.isEmpty())
        worksheet_autofilter(sheet, 0, 0, std::max<lxw_row_t>(lastDataRow, 1), lxw_col_t(table.headers.size() - 1));
}

QString csvField(const QVariant& v)
{
    QString s;
    switch (kindOf(v)) {
    case CellKind::Empty: return {};
    case CellKind::Number: {
        const double d = v.toDouble();
        // Whole numbers below 1e15 print all their digits and no exponent; others keep up to 15
        // significant digits. So 3.0 gives 3 and 1234.5 gives 1234,5. Returning here also keeps a
        // negative number clear of the formula rule below, which is for texts.
        s = d == qRound64(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    case CellKind::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case CellKind::DateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case CellKind::Text: s = v.toString(); break;
    }
    // A text from the database that a spreadsheet would take for a formula
    // (=, +, -, @, or a tab or return first) is kept as text, as OWASP's rule
    // for CSV files has it: a leading apostrophe, the field quoted.
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    // The text -5 comes out as "'-5", with inner quotes doubled. This test precedes the numeric
    // one, so signed digits stored as text take this form.
    if (!s.isEmpty() && kFormulaStart.contains(s.front())) {
        s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QStringLiteral("\"'") + s + u'"';
    }
    // Quoted when it holds what would split it, and always when it would read
    // as a number (a SISBOV code keeps its zeros and digits).
    bool numeric = false;
    QString(s).replace(u',', u'.').toDouble(&numeric);
    if (numeric || s.contains(u';') || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r')) {
        s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        // The code 00123 becomes ="00123", a formula yielding text, because quotes alone would not
        // stop a spreadsheet from reading it as a number. A text such as a;b is merely quoted.
        if (numeric)
            return QStringLiteral("=\"%1\"").arg(s);
        return u'"' + s + u'"';
    }
    return s;
}

} // namespace

void writeXlsx(const std::vector<SheetTable>& sheets, const QString& fileName)
{
    const QFileInfo target(fileName);
    // The workbook is written under a name of its own beside the target and
    // put in its place when whole: a failure leaves no half file and an
    // existing file as it was.
    QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX")).arg(target.fileName()));
    if (!reserve.open())
        throw Error(QStringLiteral("Não foi possível gravar a planilha em %1: %2")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), reserve.errorString()));
    const QString work = reserve.fileName();
    // Closing leaves the empty file on disk, so the name stays taken while the library opens it by
    // path.
    reserve.close();
    try {
        // Declared inside the try so that, on an exception, its destructor closes the workbook
        // before the handler runs. That close may still write the work file, which the handler
        // then removes.
        Workbook book(work);
        for (const SheetTable& sheet : sheets)
            writeSheet(book.get(), sheet);
        book.close();
    } catch (...) {
        QFile::remove(work);
        throw;
    }
    // From here the temporary file object no longer deletes the work file, so a failed rename has
    // to remove it by hand. Both names share a folder, which keeps the rename within one file
    // system.
    reserve.setAutoRemove(false);
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        QFile::remove(work);
        throw Error(QStringLiteral("Não foi possível gravar a planilha %1.").arg(QDir::toNativeSeparators(fileName)));
    }
}

// Uses headers, rows and totals; the sheet name and number formats have no place in the output.
// Unlike the workbook, rows are not cut to the number of headers.
void writeCsv(const SheetTable& sheet, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(fileName),
                                                                        file.errorString()));
    QByteArray out("\xEF\xBB\xBF");
    const auto line = [&](const QVariantList& cells) {
        QStringList fields;
        for (const QVariant& v : cells)
            fields << csvField(v);
        out += fields.join(u';').toUtf8();
        out += "\r\n";
    };
    QVariantList headers;
    for (const QString& h : sheet.headers)
        headers << h;
    // Headers pass through csvField as texts, so the same quoting rules apply to them.
    line(headers);
    for (const QVariantList& cells : sheet.rows) {
        line(cells);
        // Hands the buffer over once it passes 1 MiB, so memory does not grow with the number of
        // rows. A short write merely leaves the loop; the check at the end raises the error.
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                break;
            out.clear();
        }
    }
    for (const QVariantList& cells : sheet.totals)
        line(cells);
    file.write(out);
    // The target is replaced by commit() alone. Throwing before it succeeds lets QSaveFile discard
    // its temporary file and leave an existing target untouched.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(fileName),
                                                                        file.errorString()));
}

} // namespace r08::platform::report
