/*
 * Keeps a query result in memory and shows it through a sorted, optionally master-linked window.
 * The rows stay where they were loaded: m_order lists their numbers in sort order, m_lo and m_hi
 * cut the visible part out of it, and m_cursor counts from m_lo. Loading, re-indexing and
 * re-linking while open go through setRows, which resolves names, sorts, cuts the window and
 * resets the cursor, in that order. An edit fills m_editBuffer until post hands it to postRow,
 * which writes the row and sorts again if a key changed. Listeners are told through the signals,
 * and a linked detail set follows its master by them.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <algorithm>

namespace r08::platform::data {

namespace {

// ULongLong is absent because its upper half does not fit the qlonglong that compareValues uses
// for this group; it is compared as a double instead.
bool isIntegral(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool isNumeric(int typeId)
{
    return isIntegral(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float
        || typeId == QMetaType::ULongLong;
}

// NULLs first; numbers by value whatever their width; text by code point.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Two NULLs count as equal, so a stable sort leaves them in their loaded order.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return QString::compare(*static_cast<const QString*>(a.constData()),
                                *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
    // Whole numbers stay out of the double comparison below, which would call 9007199254740993 and
    // 9007199254740992 equal.
    if (isIntegral(ta) && isIntegral(tb)) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumeric(ta) && isNumeric(tb)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A plain date takes part as the start of its day, so it sorts before any later time on that
    // day.
    if ((ta == QMetaType::QDateTime || ta == QMetaType::QDate) && (tb == QMetaType::QDateTime || tb == QMetaType::QDate)) {
        const QDateTime x = ta == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = tb == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed kinds end up here and compare as text: the text 10 comes before the number 9.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        // SkipEmptyParts drops empty pieces but not blank ones, so "A; ;B;" needs this test to
        // give just A and B.
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// value() returns a reference, so its "nothing there" answer needs an object that outlives the
// call.
const QVariant& nullValue()
{
    static const QVariant v;
    return v;
}

QDateTime toDateTime(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    // The formats are tried in turn until one fits: "05/03/2024" fails the two with a time and is
    // read by the third as 5 March. Text that fits none gives an invalid QDateTime, not an error.
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(s, QStringLiteral("dd/MM/yyyy")).startOfDay();
        if (!dt.isValid())
            dt = QDate::fromString(s, Qt::ISODate).startOfDay();
        return dt;
    }
    default: return v.toDateTime();
    }
}

} // namespace

QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3.
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

// --- Field ---------------------------------------------------------------

bool Field::isValid() const { return m_dataSet && m_column >= 0 && m_column < m_dataSet->fieldCount(); }

QString Field::name() const { return isValid() ? m_dataSet->data().columns.at(m_column).name : QString(); }
DataType Field::dataType() const { return isValid() ? m_dataSet->data().columns.at(m_column).type : DataType::Unknown; }
QVariant Field::value() const { return isValid() ? m_dataSet->currentValue(m_column) : QVariant(); }
bool Field::isNull() const { return value().isNull(); }
QString Field::asString() const { return valueText(value()); }

// Narrows the 64-bit result, so the value has to fit an int.
int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // A fractional number is rounded, not cut: 2.7 gives 3.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        // Text must be a whole number once trimmed. Empty text and "12.5" throw, whereas NULL has
        // already returned 0.
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.toString(), name()));
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        // The user's locale is tried first and the plain dot notation second, so text that both
        // could read takes the locale's meaning.
        double d = QLocale().toDouble(s, &ok);
        if (!ok)
            d = s.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(s, name()));
        return d;
    }
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    // In text, 1, true and S (either case) mean true; everything else, such as "2", is false.
    // Other types follow QVariant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.isNull() ? QDateTime() : toDateTime(v);
}

QDate Field::asDate() const { return asDateTime().date(); }

// --- ClientDataSet -------------------------------------------------------

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet()
{
    // QObject's destructor would drop these connections too, but only after the members that the
    // slots use are gone.
    for (const auto& c : std::as_const(m_masterConnections))
        disconnect(c);
}

// Just stores the pointer; the query is not deleted here and must still exist when open() runs.
void ClientDataSet::setProvider(Query* provider) { m_provider = provider; }

void ClientDataSet::open()
{
    // With a provider, open() is also the refresh: it runs the query again even when already open.
    // The close comes first, so a fetch that throws leaves the data set closed.
    if (m_provider) {
        close();
        RowSet rows = m_provider->fetchAll();
        setRows(std::move(rows));
        return;
    }
    if (m_open)
        return;
    // Reopens the rows that close() left in m_data.
    setRows(std::move(m_data));
}

void ClientDataSet::close()
{
    if (!m_open)
        return;
    emit rowsAboutToChange();
    m_editing = false;
    m_editBuffer.clear();
    // Only the view of the rows is torn down. m_data keeps rows and columns, so field names can
    // still be read and open() can show them again without a provider.
    m_open = false;
    m_order.clear();
    m_lo = m_hi = 0;
    m_cursor = 0;
    m_bof = m_eof = true;
    emit rowsChanged();
    emit closed();
}

void ClientDataSet::setRows(RowSet rows)
{
    emit rowsAboutToChange();
    m_editing = false;
    m_editBuffer.clear();
    m_data = std::move(rows);
    // Rows built by hand may be short or long; every row must hold one value per column.
    const qsizetype width = m_data.columns.size();
    for (qsizetype r = 0; r < m_data.rows.size(); ++r) {
        // Looking through at() does not detach the list. A result whose rows all have the right
        // width therefore stays shared with m_sortedRows, which lets rebuildOrder skip the sort.
        // Added values are null.
        if (m_data.rows.at(r).size() != width)
            m_data.rows[r].resize(width);
    }
    m_open = true;
    {
        // Fields that are not there leave the data set closed.
        const OnFailure closeAgain([this] {
            // The rowsChanged below answers the rowsAboutToChange already sent; a model that began
            // a reset on the first would otherwise never end it.
            m_open = false;
            m_order.clear();
            m_lo = m_hi = 0;
            emit rowsChanged();
        });
        m_indexColumns = resolveFields(splitNames(m_indexFieldNames));
        // With index fields "A;B" and master field "ID", A is matched with the master's ID. With
        // fewer index fields than master fields, this data set must have fields of the master's
        // names.
        if (m_master) {
            if (m_indexColumns.size() >= m_masterFields.size())
                m_linkColumns = m_indexColumns.mid(0, m_masterFields.size());
            else
                m_linkColumns = resolveFields(m_masterFields);
            // Called for its exception alone: a name the master lacks is reported here, because
            // the slot that later reads the key must not throw.
            if (m_master->isOpen())
                m_master->resolveFields(m_masterFields);
        } else {
            m_linkColumns.clear();
        }
    }
    // Link columns lead the sort so that the rows of one master key lie next to each other, which
    // the search in applyMasterRange relies on. Link {2, 1} with index {0} sorts by 2, 1, 0.
    m_sortColumns = m_linkColumns;
    for (int c : std::as_const(m_indexColumns)) {
        if (!m_sortColumns.contains(c))
            m_sortColumns.append(c);
    }
    // Each step needs the one before: the window is searched in the sorted order, and the cursor
    // is clamped to the window.
    rebuildOrder();
    applyMasterRange();
    setCursor(0);
    m_bof = true;
    m_eof = recordCount() == 0;
    emit rowsChanged();
    emit opened();
    emit cursorMoved();
}

// Gives the columns in the order of the names and throws at the first one missing, so callers can
// also use it as a check before changing anything.
QList<int> ClientDataSet::resolveFields(const QStringList& names) const
{
    QList<int> columns;
    for (const QString& n : names) {
        const int c = fieldIndex(n);
        if (c < 0)
            throw Error(QStringLiteral("Field '%1' not found").arg(n));
        columns.append(c);
    }
    return columns;
}

void ClientDataSet::rebuildOrder()
{
    // The same rows again (a query that handed back its last result) in the
    // same order need no sorting again.
    if (!m_sortedRows.isEmpty() && m_data.rows.isSharedWith(m_sortedRows) && m_sortColumns == m_sortedBy) {
        m_order = m_sortedOrder;
        return;
    }
    rebuildOrderFromScratch();
    m_sortedRows = m_data.rows;
    m_sortedBy = m_sortColumns;
    m_sortedOrder = m_order;
}

// Sorts row numbers, not rows: keys 3, 1, 3 give the order 1, 0, 2, the two equal keys staying as
// loaded. Without sort columns the order is 0, 1, 2 and so on, as delivered.
void ClientDataSet::rebuildOrderFromScratch()
{
    const int n = m_data.rowCount();
    m_order.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_order[size_t(i)] = i;
    if (m_sortColumns.isEmpty())
        return;
    const auto& rows = m_data.rows;
    const QList<int> cols = m_sortColumns;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const QVariantList& ra = rows.at(a);
        const QVariantList& rb = rows.at(b);
        for (int c : cols) {
            const int r = compareValues(ra.at(c), rb.at(c));
            if (r != 0)
                return r < 0;
        }
        return false;
    });
}

void ClientDataSet::applyMasterRange()
{
    if (!m_master) {
        m_lo = 0;
        m_hi = int(m_order.size());
        return;
    }
    // Starting from an empty window makes each early return below mean "no detail rows".
    m_lo = m_hi = 0;
    if (!m_open || !m_master->isOpen() || m_master->isEmpty())
        return;
    QVariantList key;
    for (const QString& name : std::as_const(m_masterFields)) {
        const int c = m_master->fieldIndex(name);
        if (c < 0)
            return; // reported when the link is set up; a slot must not throw
        const QVariant v = m_master->currentValue(c);
        if (v.isNull())
            return; // a NULL key links to nothing
        key.append(v);
    }
    const auto& rows = m_data.rows;
    const QList<int> cols = m_linkColumns;
    // m_linkColumns and key both hold one entry per master field, so position i pairs them. The
    // result is negative for rows before the key, 0 for matches and positive after.
    auto compareRow = [&](int row) {
        const QVariantList& r = rows.at(row);
        for (int i = 0; i < cols.size(); ++i) {
            const int c = compareValues(r.at(cols.at(i)), key.at(i));
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Two binary searches find the window's ends. Link values 1, 2, 2, 5 with key 2 give m_lo = 1
    // and m_hi = 3, two rows; a key that is absent gives equal ends and no rows.
    const auto lo = std::partition_point(m_order.begin(), m_order.end(), [&](int row) { return compareRow(row) < 0; });
    const auto hi = std::partition_point(lo, m_order.end(), [&](int row) { return compareRow(row) == 0; });
    m_lo = int(lo - m_order.begin());
    m_hi = int(hi - m_order.begin());
}

// The sort order does not depend on the master's row, so a master move just cuts a new window.
void ClientDataSet::resetRows()
{
    emit rowsAboutToChange();
    // The edited row may drop out of the window, so its unposted changes are discarded rather than
    // posted.
    if (m_editing)
        cancel();
    applyMasterRange();
    setCursor(0);
    m_bof = true;
    m_eof = recordCount() == 0;
    emit rowsChanged();
    emit cursorMoved();
}

void ClientDataSet::onMasterMoved()
{
    if (m_open)
        resetRows();
}

// Counts the rows in the window, not all rows loaded.
int ClientDataSet::recordCount() const { return m_open ? m_hi - m_lo : 0; }

// Clamps into the window: of 5 rows, -1 becomes 0 and 9 becomes 4. It sends no signal and leaves
// m_bof and m_eof alone; those are the caller's job.
void ClientDataSet::setCursor(int visibleRow)
{
    const int count = recordCount();
    m_cursor = count == 0 ? 0 : std::clamp(visibleRow, 0, count - 1);
}

void ClientDataSet::first()
{
    // The edit buffer belongs to the row under the cursor and has to be stored before the cursor
    // leaves it. Posting can re-sort and shift m_cursor, which is why the old position is read
    // afterwards.
    if (m_editing)
        post();
    const int old = m_cursor;
    setCursor(0);
    m_bof = true;
    m_eof = recordCount() == 0;
    if (old != m_cursor)
        emit cursorMoved();
}

void ClientDataSet::last()
{
    if (m_editing)
        post();
    const int old = m_cursor;
    // On an empty window this asks for -1, which setCursor turns into 0.
    setCursor(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
    if (old != m_cursor)
        emit cursorMoved();
}

void ClientDataSet::next()
{
    if (m_editing)
        post();
    // Arriving on the last row does not set eof; the next() after it does, without moving. A loop
    // that runs until eof() therefore handles the last row too.
    if (m_cursor + 1 < recordCount()) {
        ++m_cursor;
        m_bof = false;
        m_eof = false;
        emit cursorMoved();
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    if (m_editing)
        post();
    // Mirrors next(): bof is set by trying to go before the first row, not by reaching it.
    if (m_cursor > 0 && recordCount() > 0) {
        --m_cursor;
        m_bof = false;
        m_eof = false;
        emit cursorMoved();
    } else {
        m_bof = true;
    }
}

int ClientDataSet::recNo() const { return recordCount() == 0 ? 0 : m_cursor + 1; }

void ClientDataSet::setRecNo(int recNo)
{
    if (m_editing)
        post();
    const int old = m_cursor;
    setCursor(recNo - 1);
    // A jump to a record clears both flags unless there are no rows, even when it lands on the
    // first or last one.
    m_bof = m_eof = recordCount() == 0;
    if (old != m_cursor)
        emit cursorMoved();
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList names;
    for (const Column& c : m_data.columns)
        names.append(c.name);
    return names;
}

int ClientDataSet::fieldIndex(const QString& name) const { return m_data.columnIndex(name); }

Field ClientDataSet::fieldByName(const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, c);
}

// The reference points into the stored rows, the edit buffer or the shared null, so it should be
// used before the data set changes again.
const QVariant& ClientDataSet::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return nullValue();
    // The row being edited shows its unposted values.
    if (m_editing && row == m_cursor)
        return m_editBuffer.at(column);
    return m_data.rows.at(dataRow(row)).at(column);
}

QVariant ClientDataSet::currentValue(int column) const { return value(m_cursor, column); }

void ClientDataSet::setIndexFieldNames(const QString& names)
{
    if (names == m_indexFieldNames)
        return;
    if (m_open)
        resolveFields(splitNames(names)); // a wrong name leaves the data set as it was
    m_indexFieldNames = names;
    // Going through setRows drops a pending edit and puts the cursor back on the first row.
    if (m_open)
        setRows(std::move(m_data));
}

void ClientDataSet::setMasterSource(ClientDataSet* master, const QString& masterFields)
{
    if (master == this)
        throw Error(QStringLiteral("A data set cannot be its own master"));
    if (master) {
        // Check the names first: a wrong one leaves the link as it was.
        const QStringList fields = splitNames(masterFields);
        // Enough index fields make the master's names irrelevant here, since the link then uses
        // the index columns.
        if (m_open && m_indexColumns.size() < fields.size())
            resolveFields(fields);
        if (master->isOpen())
            master->resolveFields(fields);
    }
    for (const auto& c : std::as_const(m_masterConnections))
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    m_masterFields = master ? splitNames(masterFields) : QStringList();
    if (master) {
        // Every change of the master's current row re-selects the detail rows.
        m_masterConnections = {
            connect(master, &ClientDataSet::cursorMoved, this, &ClientDataSet::onMasterMoved),
            connect(master, &ClientDataSet::rowsChanged, this, &ClientDataSet::onMasterMoved),
            connect(master, &ClientDataSet::closed, this, &ClientDataSet::onMasterMoved),
            connect(master, &ClientDataSet::dataChanged, this, &ClientDataSet::onMasterMoved),
            connect(master, &QObject::destroyed, this, [this] { setMasterSource(nullptr, QString()); }),
        };
    }
    // The link columns lead the sort, so a new link needs a new order as well as a new window. A
    // closed data set does this when it opens.
    if (m_open)
        setRows(std::move(m_data));
}

void ClientDataSet::edit()
{
    if (m_editing)
        return;
    if (recordCount() == 0)
        throw Error(QStringLiteral("Cannot edit: the data set is empty"));
    // Works on a copy; the stored row stays as it was until post().
    m_editBuffer = m_data.rows.at(dataRow(m_cursor));
    m_editing = true;
}

void ClientDataSet::setFieldValue(const QString& name, const QVariant& value)
{
    setFieldValue(fieldByName(name).index(), value);
}

void ClientDataSet::setFieldValue(int column, const QVariant& value)
{
    // Checked before edit(), so a bad index does not leave an edit open.
    if (column < 0 || column >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(column));
    edit();
    m_editBuffer[column] = value;
}

void ClientDataSet::post()
{
    if (!m_editing)
        return;
    const int row = dataRow(m_cursor);
    QList<int> changed;
    const QVariantList& old = m_data.rows.at(row);
    for (int c = 0; c < fieldCount(); ++c) {
        // A typed NULL can compare equal to its type's default value, such as empty text, so the
        // null state is compared as well.
        if (old.at(c) != m_editBuffer.at(c) || old.at(c).isNull() != m_editBuffer.at(c).isNull())
            changed.append(c);
    }
    // The edit is ended before postRow sends signals: listeners then read the stored row, and a
    // cursor move made by one of them does not post again.
    const QVariantList values = m_editBuffer;
    m_editing = false;
    m_editBuffer.clear();
    postRow(row, values, changed);
}

// Sends no signal; the stored row was not touched.
void ClientDataSet::cancel()
{
    m_editing = false;
    m_editBuffer.clear();
}

void ClientDataSet::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        throw Error(QStringLiteral("Row %1, field %2 out of range").arg(row).arg(column));
    // The row under edit takes the value into its buffer, where it waits for post() or cancel().
    // Other rows are stored at once.
    if (m_editing && row == m_cursor) {
        m_editBuffer[column] = value;
        return;
    }
    const int data = dataRow(row);
    QVariantList values = m_data.rows.at(data);
    values[column] = value;
    postRow(data, values, {column});
}

void ClientDataSet::postRow(int dataRow, const QVariantList& values, const QList<int>& changed)
{
    if (changed.isEmpty())
        return;
    bool moves = false;
    // Sort columns include the link columns, so this also catches a row that may leave the
    // master's window.
    for (int c : changed)
        moves = moves || m_sortColumns.contains(c);
    if (!moves) {
        m_data.rows[dataRow] = values;
        // Both callers pass a visible row, so the search finds it inside the window. With m_lo =
        // 3, a hit at position 5 of m_order is reported as visible row 2.
        const auto it = std::find(m_order.begin() + m_lo, m_order.begin() + m_hi, dataRow);
        emit dataChanged(int(it - m_order.begin()) - m_lo);
        return;
    }
    // A key changed: re-sort and keep the cursor on the same record when it is
    // still visible.
    const int current = recordCount() ? this->dataRow(m_cursor) : -1;
    // Sent before the write, so that a model starts its reset while the old order still holds.
    emit rowsAboutToChange();
    m_data.rows[dataRow] = values;
    rebuildOrder();
    applyMasterRange();
    // Stays 0 when the current record has left the window, which puts the cursor on the first row.
    int pos = 0;
    for (int i = m_lo; i < m_hi; ++i) {
        if (m_order[size_t(i)] == current) {
            pos = i - m_lo;
            break;
        }
    }
    setCursor(pos);
    emit rowsChanged();
    emit cursorMoved();
}

} // namespace r08::platform::data
