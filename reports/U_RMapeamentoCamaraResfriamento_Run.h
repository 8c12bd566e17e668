#pragma once

#include "reports/U_RMapeamentoCamaraResfriamento_DataSets.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Sheets.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace r08::platform::data {
class Connection;
}

namespace r08::platform::report {
class Report;
}

namespace r08::reports {

class MapeamentoLayout;

// What the user asks of a run: the line and slaughter date, the destination,
// lot and chamber lists (memo lines as typed; blank lines count as nothing) and
// the two display options.
struct MapeamentoRequest {
    double lineId = 0;           // ID_LINHA_PRODUCAO; 0 when there is no line
    QDate slaughterDate;         // null when the date box is empty
    QStringList destinations;
    QStringList lots;
    QStringList chambers;
    bool showConformePara = true;
    bool showSignatures = false;
};

// The files of an exported run; an empty name is a file not asked for.
struct MapeamentoFiles {
    QString pdf;
    QString archive;
    QString xlsx;  // the spreadsheet: carcasses, summary, request
    QString csv;   // the carcass sheet alone
};

// One report R08 of one version, apart from any window: the data sets, the
// layout `ppRel` and the state the layout reads while it prints. The request
// window and `r08 export` both drive it: start() once, then for every run
// prepare(), produce `report()` on a device and finish() (or exportReport(), which
// does all three). A run reads one state of the database from its first query
// to its last page: prepare() begins a read snapshot that finish() ends.
class MapeamentoRun {
public:
    // The run of version 6 or 8 on the connection; throws r08::Error for any
    // other version.
    static std::unique_ptr<MapeamentoRun> create(int version, platform::data::Connection& connection);
    virtual ~MapeamentoRun();
    MapeamentoRun(const MapeamentoRun&) = delete;
    MapeamentoRun& operator=(const MapeamentoRun&) = delete;

    virtual int version() const = 0;

    platform::data::Connection& connection() const { return m_connection; }
    MapeamentoDataSets& dataSets() const { return *m_dataSets; }
    MapeamentoLayout& layout() const { return *m_layout; }
    platform::report::Report& report() const;

    // State the layout reads while it prints.
    bool ImprimiDataEmissao = false;
    qint32 considerar_carcaca_A_AB = 0;
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;

    // The message of a run that finds no chamber.
    static const QString kNothingFound;

    // What showing the request does: the production lines (the first one
    // current), the designed summary text (version 6) and the parameters of
    // the first line's company.
    virtual void start();
    // After start(): line row `row` (0-based) current instead of the first
    // one, with both parameters of its company read, as if shown on it (a
    // remembered line). Out of range leaves the first.
    void startOnLine(int row);

    // The lines the user may choose, in cds_LinhaProducao's order.
    const platform::data::ClientDataSet& lines() const { return m_dataSets->cds_LinhaProducao; }
    // Makes line row `row` (0-based) current; out of range leaves it.
    void selectLineRow(int row);
    // The row of a line id, -1 when the user may not report on it.
    int lineRow(double lineId) const;
    // The company of the current line row; null when there is none.
    QVariant lineCompany() const;
    // Another line chosen: its company's emission flag (the band mode stays as
    // read at start).
    void lineChosen();
    // start(), then the line `lineId` chosen as the window's user would
    // choose it; throws r08::Error when the line is not offered to this user.
    void startOnLine(double lineId);

    // Stages the codes of a memo under a pick's key (3 destinations as text,
    // 1 chambers and 4 lots as integers), so that the pick leaves them out.
    void stagePick(int key, const QStringList& memoLines);
    // The SELECT texts of the three picks, for the current line's company and
    // the date given.
    QString destinationPickSql() const;
    QString chamberPickSql(const QDate& slaughterDate) const;
    QString lotPickSql(const QDate& slaughterDate) const;

    // The run up to the report: begins the run's read snapshot, stages the
    // filters, opens the data and sets the optional parts of the layout. False
    // when no chamber has anything to report (kNothingFound is the user's
    // message; the snapshot has ended then). A memo line that is not a whole
    // number fails with the platform's message.
    bool prepare(const MapeamentoRequest& request);
    // After the last page: ends the run's snapshot. Throws r08::Error when the
    // pages cannot be trusted: the session changed on the way (a lost
    // connection reopened, without the staged lists) or a statement failed
    // even where the failure was passed over.
    void finish();
    // Ends the run's snapshot without a word, for a run that failed.
    void abandon();
    // Between prepare() and finish() or abandon(): the run's snapshot is held.
    bool inRun() const { return m_inRun; }

    // The current company's logo, read once for all the runs of this object
    // (by the first prepare(), before its snapshot): empty for a company
    // without a readable logo, and when the read failed, which stops nothing.
    const QImage& companyLogo();

    // The line, date and filter flags of the run prepared last.
    RunFilter filter() const;

    // prepare(), once more from the start should the run's own session be
    // replaced on the way (nothing was shown yet).
    bool prepareRetried(const MapeamentoRequest& request);

    // The whole run to its files: prepare, the pages and finish, once more
    // from the start should the session change on the way; then the PDF and
    // the report archive (either may be left out), each written whole or not
    // at all, from the one production. False (and no file) when nothing is
    // found.
    bool exportReport(const MapeamentoRequest& request, const QString& pdfFileName,
                      const QString& archiveFileName = QString());
    // The same, to every file named: the spreadsheets come from the rows of
    // the one production that the PDF and the archive take their pages from.
    bool exportReport(const MapeamentoRequest& request, const MapeamentoFiles& files);

    // What the last production printed, for the spreadsheets.
    const MapeamentoSheets& sheets() const { return m_sheets; }
    MapeamentoSheets& sheets() { return m_sheets; }
    // The request of the run prepared last.
    const MapeamentoRequest& lastRequest() const { return m_request; }
    // The line row (0-based) is one of the current company's lines (they come first).
    bool isCurrentCompanyLine(int row) const;

    // The lines of a memo that count: those not blank after trimming.
    static QStringList countedLines(const QStringList& memoLines);
    // A memo line as an integer; fails with the platform's message.
    static qint32 lineToInteger(const QString& line);

protected:
    MapeamentoRun(std::unique_ptr<MapeamentoDataSets> dataSets, platform::data::Connection& connection);
    // Builds the layout of the version; each version's constructor calls it.
    void createLayout();

    // Steps each version takes its own way.
    virtual void runStarted() {}
    virtual void carcassDetailOpened() {}
    virtual void openSummaryForRun() {}
    // The layout's parts that follow "Exibir Conforme Para".
    virtual QStringList conformeParaElements() const = 0;

    void StageDestinationFilter(const QStringList& memoLines);
    void StageLotFilter(const QStringList& memoLines);
    QString ChamberFilterList() const;

    const MapeamentoRequest& request() const { return m_request; }

private:
    // Stages a filter memo under its key; `filters` tells whether the memo
    // filters at all, `caption` lists its lines as typed ("<Todas>" when none).
    void stageFilter(int key, const QStringList& memoLines, qint16& filters, QString& caption);
    bool stageAndOpen();
    // The one retry rule of a run: once more, from the start, when its own
    // session was replaced (SessionLost) and nothing of it was shown yet;
    // any other failure, or a second loss, reaches the caller.
    static bool runRetried(const std::function<bool()>& work);
    void readCompanyParameters(bool bandModeToo);
    QString pickSql(const QString& name, const QDate& slaughterDate) const;

    platform::data::Connection& m_connection;
    std::unique_ptr<MapeamentoDataSets> m_dataSets;
    std::unique_ptr<MapeamentoLayout> m_layout;
    MapeamentoRequest m_request;
    MapeamentoSheets m_sheets{*this};
    // The run's snapshot is held.
    bool m_inRun = false;
    std::optional<QImage> m_logo;
};

class MapeamentoRunV6 : public MapeamentoRun {
public:
    explicit MapeamentoRunV6(platform::data::Connection& connection);
    int version() const override { return 6; }
    void start() override;

    // True from the start of a run until the carcass detail has its chamber list.
    bool vCamara = false;

protected:
    void runStarted() override;
    void carcassDetailOpened() override;
    void openSummaryForRun() override;
    QStringList conformeParaElements() const override;
};

class MapeamentoRunV8 : public MapeamentoRun {
public:
    explicit MapeamentoRunV8(platform::data::Connection& connection);
    int version() const override { return 8; }

protected:
    QStringList conformeParaElements() const override;
};

} // namespace r08::reports
