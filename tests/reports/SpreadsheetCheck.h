#pragma once

// A spreadsheet of report R08 read back by openpyxl (a reader apart from the
// writer), and compared row by row with the pages the same production made.

#include "platform/report/Page.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace r08::testing::sheets {

// Every sheet as JSON: name, freeze_panes, auto_filter, column widths and the
// rows, each cell null or {t: n|s|d|b, v}.
inline QJsonObject readWorkbook(const QString& xlsx)
{
    static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": []}
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            if c.value is None:
                cells.append(None)
            elif c.is_date:
                cells.append({"t": "d", "v": c.value.isoformat(), "f": c.number_format})
            elif isinstance(c.value, bool):
                cells.append({"t": "b", "v": c.value})
            elif isinstance(c.value, (int, float)):
                cells.append({"t": "n", "v": c.value, "f": c.number_format})
            else:
                cells.append({"t": "s", "v": str(c.value), "f": c.number_format})
        rows.append(cells)
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    out["sheets"].append({"name": ws.title, "freeze": ws.freeze_panes, "filter": ws.auto_filter.ref,
                          "widths": widths, "bold": [bool(c.font.bold) for c in ws[ws.max_row]], "rows": rows})
json.dump(out, sys.stdout)
)PY";
    // Debian's python3, where python3-openpyxl is installed.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), xlsx});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonObject sheet(const QJsonObject& book, const QString& name)
{
    for (const auto& s : book.value(QStringLiteral("sheets")).toArray())
        if (s.toObject().value(QStringLiteral("name")).toString() == name)
            return s.toObject();
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return {};
}

// A cell as the page prints it: numbers as whole numbers, dates as the layout
// formats them.
inline QString printed(const QJsonValue& cell, const QString& dateFormat = QStringLiteral("dd/MM/yyyy HH:mm"))
{
    if (cell.isNull())
        return {};
    const QJsonObject c = cell.toObject();
    const QString type = c.value(QStringLiteral("t")).toString();
    if (type == QLatin1String("n"))
        return QString::number(qint64(c.value(QStringLiteral("v")).toDouble()));
    if (type == QLatin1String("d"))
        return QDateTime::fromString(c.value(QStringLiteral("v")).toString(), Qt::ISODate).toString(dateFormat);
    return c.value(QStringLiteral("v")).toString();
}

inline QString cellType(const QJsonValue& cell)
{
    return cell.isNull() ? QString() : cell.toObject().value(QStringLiteral("t")).toString();
}

// Text of a wrapped cell without its line breaks or blanks (a break may stand
// where a blank stood).
inline QString squeezed(QString s)
{
    s.remove(u'\n');
    s.remove(u' ');
    return s;
}

// The rows of a page region, in print order: each row starts where a
// primitive of `anchor` (a box at the top of the row's band) stands, and takes
// the primitives of `elements` of its page and column from there down to the
// next row (a code set smaller to fit stands lower in its row). Each row maps
// an element to its text (and "fill:" + element to a rectangle's fill).
using PageRow = std::map<QString, QString>;

inline std::vector<PageRow> pageRows(const platform::report::Document& doc, const QString& anchor,
                                     const QStringList& elements, const QString& chamberElement = QString(),
                                     const QString& closingElement = QString())
{
    std::vector<PageRow> out;
    for (int pageNo = 0; pageNo < int(doc.pages.size()); ++pageNo) {
        const platform::report::Page& page = doc.pages[size_t(pageNo)];
        const platform::report::Primitive* chamber = chamberElement.isEmpty() ? nullptr : page.find(chamberElement);
        const platform::report::Primitive* closing = closingElement.isEmpty() ? nullptr : page.find(closingElement);
        // (column, top) of each row of the page.
        std::map<std::pair<int, qint64>, PageRow> rows;
        for (const platform::report::Primitive& p : page.items)
            if (p.element == anchor)
                rows[{p.column, qRound64(p.rect.top() * 100)}];
        for (const platform::report::Primitive& p : page.items) {
            if (!elements.contains(p.element))
                continue;
            auto it = rows.upper_bound({p.column, qRound64(p.rect.top() * 100) + 1});
            if (it == rows.begin() || std::prev(it)->first.first != p.column) {
                ADD_FAILURE() << p.element.toStdString() << " outside every row on page " << pageNo + 1;
                continue;
            }
            PageRow& row = std::prev(it)->second;
            if (p.kind == platform::report::Primitive::Kind::Rect)
                row[QStringLiteral("fill:") + p.element] = p.fill.isValid() ? p.fill.name() : QString();
            else if (p.kind == platform::report::Primitive::Kind::Text)
                row[p.element] = p.text;
        }
        for (auto& [key, row] : rows) {
            if (chamber)
                row[QStringLiteral("chamber")] = chamber->text;
            if (closing)
                row[QStringLiteral("closing")] = closing->text;
            out.push_back(std::move(row));
        }
    }
    return out;
}

inline QString at(const PageRow& row, const char* key)
{
    const auto it = row.find(QString::fromLatin1(key));
    return it == row.end() ? QString() : it->second;
}

// Every sheet against the pages: one carcass row per printed carcass row, the
// summary rows and totals, and the request; types, frozen header, filter.
inline void expectSheetsMatchPages(const QJsonObject& book, const platform::report::Document& doc,
                                   bool conformePara)
{
    // Carcasses.
    const QJsonObject carcasses = sheet(book, QStringLiteral("Carcaças"));
    const QJsonArray rows = carcasses.value(QStringLiteral("rows")).toArray();
    ASSERT_GE(rows.size(), 1);
    QStringList headers;
    for (const auto& h : rows.at(0).toArray())
        headers << printed(h);
    EXPECT_EQ(headers, (QStringList{"Câmara", "Data Fechamento", "Lote", "Seq.", "Banda", "Habilitação", "SISBOV",
                                    "Motivo Desclassificação", "Conforme Para", "Graxaria"}));
    EXPECT_EQ(carcasses.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    EXPECT_EQ(carcasses.value(QStringLiteral("filter")).toString(), QStringLiteral("A1:J%1").arg(std::max<qsizetype>(rows.size(), 2)));
    const auto printedRows = pageRows(doc, QStringLiteral("ppShapeDadosLote"),
                                      {"ppDBTextLote", "ppDBTextSeq", "ppDBTextBanda", "ppDBTextHabilitacao",
                                       "ppDBTextSisbov", "ppDBTextMotivo", "ppDBText4", "ppShape45"},
                                      QStringLiteral("ppDBText20"), QStringLiteral("ppDBText22"));
    ASSERT_GT(printedRows.size(), 0u);
    ASSERT_EQ(size_t(rows.size() - 1), printedRows.size()) << [&] {
        std::string all;
        for (const PageRow& r : printedRows) {
            for (const auto& [k, v] : r)
                all += (k + "=" + v + " ").toStdString();
            all += "\n";
        }
        return all;
    }();
    for (size_t i = 0; i < printedRows.size(); ++i) {
        const PageRow& p = printedRows[i];
        const QJsonArray x = rows.at(qsizetype(i) + 1).toArray();
        SCOPED_TRACE(::testing::Message() << "carcass row " << i + 1 << " " << at(p, "ppDBTextSisbov").toStdString());
        EXPECT_EQ(printed(x.at(0)), at(p, "chamber"));
        EXPECT_EQ(cellType(x.at(1)), at(p, "closing").isEmpty() ? QString() : QStringLiteral("d"));
        EXPECT_EQ(printed(x.at(1)), at(p, "closing"));
        EXPECT_EQ(cellType(x.at(2)), QStringLiteral("n"));
        EXPECT_EQ(printed(x.at(2)), at(p, "ppDBTextLote"));
        EXPECT_EQ(cellType(x.at(3)), QStringLiteral("n"));
        EXPECT_EQ(printed(x.at(3)), at(p, "ppDBTextSeq"));
        EXPECT_EQ(printed(x.at(4)), at(p, "ppDBTextBanda"));
        EXPECT_EQ(printed(x.at(5)), at(p, "ppDBTextHabilitacao"));
        EXPECT_EQ(cellType(x.at(6)), QStringLiteral("s")) << "SISBOV as text";
        EXPECT_EQ(printed(x.at(6)), at(p, "ppDBTextSisbov"));
        EXPECT_EQ(printed(x.at(7)), at(p, "ppDBTextMotivo"));
        EXPECT_EQ(squeezed(printed(x.at(8))), conformePara ? squeezed(at(p, "ppDBText4")) : QString());
        // The red cell is part of the "Conforme Para" column; the sheet keeps
        // the flag also where that column is hidden.
        const bool red = at(p, "fill:ppShape45") == QColor(Qt::red).name();
        if (conformePara)
            EXPECT_EQ(printed(x.at(9)), red ? QStringLiteral("Sim") : QStringLiteral("Não"));
        else
            EXPECT_TRUE(printed(x.at(9)) == QStringLiteral("Sim") || printed(x.at(9)) == QStringLiteral("Não"));
    }

    // Summary and its totals.
    const QJsonObject summary = sheet(book, QStringLiteral("Resumo"));
    const QJsonArray srows = summary.value(QStringLiteral("rows")).toArray();
    const auto printedSummary = pageRows(doc, QStringLiteral("ppLineResumo1"), {"ppDBText32", "ppDBText2", "ppDbmStatus", "ppDbmAnomalias",
                                               "ppDBText33", "ppDBText34", "ppDBText35"});
    const auto printedTotals = pageRows(doc, QStringLiteral("ppShape39"), {"ppDBCalc4", "ppDBCalc5", "ppDBCalc6"});
    ASSERT_EQ(printedTotals.size(), 1u);
    ASSERT_EQ(size_t(srows.size()), printedSummary.size() + 2) << "header, rows, totals";
    for (size_t i = 0; i < printedSummary.size(); ++i) {
        const PageRow& p = printedSummary[i];
        const QJsonArray x = srows.at(qsizetype(i) + 1).toArray();
        SCOPED_TRACE(::testing::Message() << "summary row " << i + 1);
        EXPECT_EQ(printed(x.at(0)), at(p, "ppDBText32"));
        EXPECT_EQ(printed(x.at(1)), at(p, "ppDBText2"));
        EXPECT_EQ(squeezed(printed(x.at(2))), conformePara ? squeezed(at(p, "ppDbmStatus")) : QString());
        EXPECT_EQ(squeezed(printed(x.at(3))), squeezed(at(p, "ppDbmAnomalias")));
        for (int c : {4, 5, 6})
            EXPECT_EQ(cellType(x.at(c)), QStringLiteral("n"));
        EXPECT_EQ(printed(x.at(4)), at(p, "ppDBText33"));
        EXPECT_EQ(printed(x.at(5)), at(p, "ppDBText34"));
        EXPECT_EQ(printed(x.at(6)), at(p, "ppDBText35"));
    }
    const QJsonArray totals = srows.last().toArray();
    EXPECT_EQ(printed(totals.at(0)), QStringLiteral("Total"));
    EXPECT_EQ(printed(totals.at(4)), at(printedTotals[0], "ppDBCalc4"));
    EXPECT_EQ(printed(totals.at(5)), at(printedTotals[0], "ppDBCalc5"));
    EXPECT_EQ(printed(totals.at(6)), at(printedTotals[0], "ppDBCalc6"));
    EXPECT_EQ(summary.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));

    // The request, as the page header states it.
    const QJsonObject request = sheet(book, QStringLiteral("Filtros"));
    std::map<QString, QJsonValue> asked;
    for (const auto& r : request.value(QStringLiteral("rows")).toArray())
        asked[printed(r.toArray().at(0))] = r.toArray().at(1);
    const platform::report::Page& first = doc.pages.front();
    EXPECT_EQ(printed(asked["Linha Produção"]), first.find(QStringLiteral("ppDBText5"))->text);
    EXPECT_EQ(cellType(asked["Data do Abate"]), QStringLiteral("d"));
    EXPECT_EQ(printed(asked["Data do Abate"], QStringLiteral("dd/MM/yyyy")), first.find(QStringLiteral("ppDBText8"))->text);
    EXPECT_EQ(printed(asked["Habilitação"]), first.find(QStringLiteral("pplblProcedencia"))->text);
    EXPECT_EQ(printed(asked["Lote"]), first.find(QStringLiteral("pplblLote"))->text);
    EXPECT_EQ(printed(asked["Câmara"]), first.find(QStringLiteral("pplblCamara"))->text);
    EXPECT_EQ(printed(asked["Usuário"]), first.find(QStringLiteral("ppDBText31"))->text);
    EXPECT_EQ(cellType(asked["Emissão"]), QStringLiteral("d"));
}

} // namespace r08::testing::sheets
