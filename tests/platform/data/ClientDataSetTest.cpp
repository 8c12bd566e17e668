/*
 * Exercises the in-memory dataset and the Qt item model laid over it, with literal rows in place
 * of a database. Tests build a RowSet, pass it to setRows and read it back through Field handles,
 * which follow the dataset's cursor instead of holding a value. Reading a whole column therefore
 * moves shared state, and a linked detail shows the rows of whichever record its master stands on.
 * Sort order, link and rows can be set in different orders, and the visible rows have to follow.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/ClientDataSetModel.h"
#include "platform/Error.h"
#include "tests/support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace r08::platform::data;

namespace {

// Columns are typed Unknown, so the values carry their own types: one column can mix int,
// qlonglong, double and null.
RowSet makeRows(const QStringList& names, const QList<QVariantList>& rows)
{
    RowSet set;
    for (const QString& n : names)
        set.columns.append(Column{n, DataType::Unknown, 0, 0, 0});
    set.rows = rows;
    return set;
}

// Leaves the cursor at eof, so a caller that needs a certain row afterwards has to place it again.
// One Field serves the whole walk because it reads the current row at each call.
QList<QVariant> column(ClientDataSet& ds, const QString& name)
{
    QList<QVariant> values;
    const Field f = ds.fieldByName(name);
    for (ds.first(); !ds.eof(); ds.next())
        values.append(f.value());
    return values;
}

} // namespace

TEST(ClientDataSet, CursorAndFields)
{
    ClientDataSet ds;
    EXPECT_TRUE(ds.eof() && ds.bof() && ds.isEmpty());
    ds.setRows(makeRows({"ID", "Nome", "Peso", "Data"},
                        {{1, "a", 1.5, QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                         {2, "b", QVariant(), QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9))},
                         {3, "c", 2.0, QVariant()}}));
    ASSERT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 1);

    const Field nome = ds.fieldByName("NOME");
    const Field peso = ds.fieldByName("peso");
    const Field data = ds.fieldByName("data");
    EXPECT_EQ(nome.name(), "Nome");
    EXPECT_EQ(nome.asString(), "a");
    EXPECT_EQ(peso.asString(), "1,5");
    // A date-time at midnight prints as a date alone; row 2, at 07:05:09, prints both parts.
    EXPECT_EQ(data.asString(), "02/03/2026");
    ds.next();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(peso.isNull());
    EXPECT_EQ(peso.asFloat(), 0.0);
    EXPECT_EQ(data.asString(), "02/03/2026 07:05:09");
    EXPECT_EQ(data.asDate(), QDate(2026, 3, 2));
    // From row 2 the first next() reaches row 3 and the second runs past it: eof turns true while
    // recNo stays 3. The single prior() then lands on row 2, not back on row 3.
    ds.next();
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.fieldByName("id").asInteger(), 2);
    ds.last();
    // last() sets eof at once. Reaching the last row with next() does not, or the loop in column()
    // would skip that row.
    EXPECT_TRUE(ds.eof());
    ds.setRecNo(1);
    EXPECT_EQ(nome.asString(), "a");
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);

    try {
        ds.fieldByName("NADA");
        FAIL() << "no error";
    } catch (const r08::Error& e) {
        EXPECT_EQ(e.message(), "Field 'NADA' not found");
    }

    ds.close();
    EXPECT_FALSE(ds.isOpen());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(nome.value().isNull());
}

TEST(ClientDataSet, IndexSortsStablyOnSeveralFieldsNullsFirst)
{
    ClientDataSet ds;
    // ORIGEM holds the input position. The null CAMARA (6) sorts first, then CAMARA 1 by LOTE 5
    // and 20 (4, 1). In CAMARA 2 the null LOTE (2) leads, BANDA A (3) follows, and the full ties 0
    // and 5 keep their input order. The qlonglong and double in row 3 must compare equal to the
    // plain ints.
    ds.setRows(makeRows({"CAMARA", "LOTE", "BANDA", "ORIGEM"},
                        {{2, 10, "B", 0},
                         {1, 20, "A", 1},
                         {2, QVariant(), "A", 2},
                         {qlonglong(2), 10.0, "A", 3},
                         {1, 5, "B", 4},
                         {2, 10, "B", 5},
                         {QVariant(), 1, "A", 6}}));
    ds.setIndexFieldNames("camara;LOTE; banda");
    EXPECT_EQ(column(ds, "ORIGEM"), (QList<QVariant>{6, 4, 1, 2, 3, 0, 5}));

    ds.setIndexFieldNames("");
    EXPECT_EQ(column(ds, "ORIGEM"), (QList<QVariant>{0, 1, 2, 3, 4, 5, 6}));
    // A list with one unknown name is refused as a whole: CAMARA is not applied either, and the
    // earlier index and rows remain.
    EXPECT_THROW(ds.setIndexFieldNames("CAMARA;NADA"), r08::Error);
    EXPECT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.indexFieldNames(), "");
    EXPECT_EQ(ds.recordCount(), 7);
}

TEST(ClientDataSet, DetailFollowsMaster)
{
    ClientDataSet master;
    master.setRows(makeRows({"ID_CAMARA", "NOME"}, {{qlonglong(3), "C3"}, {qlonglong(1), "C1"}, {qlonglong(9), "C9"},
                                                    {QVariant(), "sem"}}));
    ClientDataSet detail;
    detail.setIndexFieldNames("ID_CAMARA;SEQ");
    detail.setMasterSource(&master, "ID_CAMARA");
    // Keys are matched by value across types, and column names without regard to case: 1.0 here
    // links to the master's qlonglong 1.
    detail.setRows(makeRows({"id_camara", "SEQ"},
                            {{1.0, 2}, {3, 7}, {1, 1}, {3, 5}, {2, 1}, {QVariant(), 1}, {3, 6}}));

    EXPECT_EQ(column(detail, "SEQ"), (QList<QVariant>{5, 6, 7}));
    QSignalSpy changed(&detail, &ClientDataSet::rowsChanged);
    master.next();
    EXPECT_EQ(changed.count(), 1);
    // column() had left the detail at eof, so a master move also puts it back on its first row.
    EXPECT_EQ(detail.recNo(), 1);
    EXPECT_EQ(column(detail, "SEQ"), (QList<QVariant>{1, 2}));
    master.next(); // no detail rows
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_TRUE(detail.eof());
    master.next(); // a NULL key links to nothing
    EXPECT_TRUE(detail.isEmpty());
    master.setRecNo(1);
    EXPECT_EQ(detail.recordCount(), 3);
    master.close();
    EXPECT_TRUE(detail.isEmpty());

    // Unlinked, the detail shows every row again, in index order.
    detail.setMasterSource(nullptr, QString());
    EXPECT_EQ(detail.recordCount(), 7);
}

TEST(ClientDataSet, LocalEdits)
{
    ClientDataSet ds;
    ds.setIndexFieldNames("ORDEM");
    ds.setRows(makeRows({"ORDEM", "MARCADO"}, {{1, 0}, {2, 0}, {3, 0}}));
    QSignalSpy dataChanged(&ds, &ClientDataSet::dataChanged);

    ds.setRecNo(2);
    ds.edit();
    ds.setFieldValue("marcado", 1);
    EXPECT_EQ(ds.fieldByName("MARCADO").value(), QVariant(1)); // the edit shows before posting
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("MARCADO").value(), QVariant(0));
    EXPECT_EQ(dataChanged.count(), 0);

    ds.setFieldValue("MARCADO", 1);
    ds.post();
    ASSERT_EQ(dataChanged.count(), 1);
    // The signal carries a zero-based row: recNo 2 is reported as 1.
    EXPECT_EQ(dataChanged.at(0).at(0).toInt(), 1);
    EXPECT_EQ(column(ds, "MARCADO"), (QList<QVariant>{0, 1, 0}));

    // Changing an index field moves the row and the cursor stays on it.
    ds.setRecNo(1);
    // ORDEM 1 becomes 9 and now sorts after 2 and 3, so the same record is found at recNo 3.
    ds.setFieldValue("ORDEM", 9);
    ds.post();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.fieldByName("ORDEM").asInteger(), 9);
    EXPECT_EQ(column(ds, "ORDEM"), (QList<QVariant>{2, 3, 9}));

    ClientDataSet empty;
    empty.setRows(makeRows({"A"}, {}));
    EXPECT_THROW(empty.edit(), r08::Error);
}

TEST(ClientDataSet, RowsOfTheWrongWidthAreEvenedOut)
{
    ClientDataSet ds;
    // The short row is padded with null and the long one cut to two columns: {2, 3, 4} loses its
    // 4.
    ds.setRows(makeRows({"A", "B"}, {{1}, {2, 3, 4}}));
    EXPECT_TRUE(ds.fieldByName("B").isNull());
    ds.next();
    EXPECT_EQ(ds.fieldByName("B").asInteger(), 3);
    EXPECT_EQ(ds.data().rows.at(1).size(), 2);
}

TEST(ClientDataSet, MasterMovesOverManyDetailRowsShowEachMastersOwn)
{
    ClientDataSet master;
    RowSet masters = makeRows({"ID"}, {});
    // Masters run from 999 down to 0 while details are stored by SEQ, so the hundred rows of one
    // key lie far apart in the input.
    for (int i = 999; i >= 0; --i)
        masters.rows.append(QVariantList{i});
    RowSet details = makeRows({"ID", "SEQ"}, {});
    for (int s = 0; s < 100; ++s) {
        for (int i = 0; i < 1000; ++i)
            details.rows.append(QVariantList{i, s});
    }
    ClientDataSet detail;
    detail.setIndexFieldNames("ID;SEQ");
    detail.setMasterSource(&master, "ID");
    detail.setRows(std::move(details));
    // The detail already has its rows while the master is still empty, so the link has to take
    // hold when the master's rows arrive.
    master.setRows(std::move(masters));

    // Its time: bench_datasets.
    int seen = 0;
    for (master.first(); !master.eof(); master.next()) {
        const Field id = detail.fieldByName("ID");
        for (detail.first(); !detail.eof(); detail.next()) {
            ASSERT_EQ(id.asInteger(), master.fieldByName("ID").asInteger());
            ++seen;
        }
    }
    EXPECT_EQ(seen, 100000);
}

TEST(ClientDataSetModel, ShowsVisibleRowsAndTicksTheCheckField)
{
    ClientDataSet ds;
    ds.setRows(makeRows({"MARCA", "CODIGO", "VALOR"}, {{0, "x", 1.25}, {1, "y", QVariant()}}));
    ClientDataSetModel model(&ds);
    model.setColumns({"MARCA", "CODIGO", "VALOR"});
    model.setCheckField("marca");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "CODIGO");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "1,25");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "");
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    // Ticking writes through to the dataset as the integer 1, not as Qt::Checked, whose value is
    // 2.
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(ds.recNo(), 1);
    ds.setRecNo(1);
    EXPECT_EQ(ds.fieldByName("MARCA").value(), QVariant(1));
    EXPECT_FALSE(model.setData(model.index(0, 1), "z", Qt::EditRole));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ds.close();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ClientDataSet, TenThousandRowsOpenSortAndWalk)
{
    RowSet rows;
    for (int c = 0; c < 15; ++c)
        rows.columns.append(Column{QStringLiteral("C%1").arg(c), DataType::LargeInt, 0, 0, 0});
    for (int r = 0; r < 10000; ++r) {
        QVariantList row;
        // C0 takes each value from 0 to 999 ten times, since 7919 and 1000 share no factor; the
        // text in C1 then decides the order inside those ties.
        for (int c = 0; c < 15; ++c)
            row.append(c == 1 ? QVariant(QStringLiteral("x%1").arg(r % 97)) : QVariant(qlonglong((r * 7919 + c) % 1000)));
        rows.rows.append(row);
    }
    ClientDataSet ds;
    ds.setIndexFieldNames("C0;C1;C2");
    // Its time: bench_datasets.
    ds.setRows(std::move(rows));
    const Field f = ds.fieldByName("C3");
    const Field key = ds.fieldByName("C0");
    qlonglong sum = 0;
    qlonglong previous = -1;
    bool ordered = true;
    for (ds.first(); !ds.eof(); ds.next()) {
        sum += f.asLargeInt();
        ordered = ordered && key.asLargeInt() >= previous;
        previous = key.asLargeInt();
    }
    EXPECT_GT(sum, 0);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(ds.recordCount(), 10000);
}

TEST(ClientDataSetModel, TitlesFollowANewResultButKeepWhatWasSetByHand)
{
    ClientDataSet ds;
    ds.setRows(makeRows({"SEL", "Destino"}, {{0, "EU"}}));
    ClientDataSetModel model(&ds);
    // The empty title is set by hand for SEL and must survive the next result, whereas "Destino"
    // came from the column name and gives way to "Código".
    model.setHeaderData(0, Qt::Horizontal, QString(""));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString("Destino"));

    ds.setRows(makeRows({"SEL", "Código"}, {{0, 1}}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString("Código"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString("")) << "the same field keeps its own title";
}
