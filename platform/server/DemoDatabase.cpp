/*
 * Fills a new database with invented slaughterhouse data, repeatable through a seed.
 * createDemoDatabase checks the options and hands createDatabaseFile a callback, in which
 * DemoWriter writes the fixed tables first and then one day after another, all in that function's
 * transaction. The fixed steps also fill the lists that writeDay picks from, so they must run
 * before it. All draws come from one generator, so adding, dropping or moving a draw changes the
 * data after it. An exception in the callback keeps the target file from being written.
 */
#include "platform/server/DemoDatabase.h"

#include "platform/Error.h"
#include "platform/server/Database.h"
#include "platform/server/Schema.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <random>

namespace r08::platform::server {

namespace {

// Same seed, same numbers on every platform (unlike the standard distributions).
class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    // Maps a draw to 0 to n - 1. For n of 1 or less it returns 0 without using up a draw, so a
    // list that grows from one item to two also shifts the later numbers.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint32(n)); }
    // Both ends are included: between(12, 45) is 12 + below(34).
    int between(int low, int high) { return low + below(high - low + 1); }
    // Works in millionths: 0.5 is true for a remainder below 500000.
    bool chance(double p) { return (m_engine() % 1000000u) < quint32(p * 1000000.0); }
    // The list must not be empty, since index 0 is read even then.
    template <typename T>
    const T& pick(const QList<T>& items) { return items[below(int(items.size()))]; }

private:
    std::mt19937 m_engine;
};

// One prepared INSERT reused for every row of a table.
class Inserter {
public:
    // Table and column names are pasted into the SQL, so they must be fixed names from this code;
    // only the values are bound. Two columns end in "VALUES (?,?)".
    Inserter(sqlite3* db, const char* table, const QStringList& columns) : m_db(db)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // The statement must go before the connection closes, as sqlite3_close refuses while one is
    // left. The inserters are locals of the write methods, so they are gone by then, after an
    // exception too.
    ~Inserter() { sqlite3_finalize(m_stmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void row(const QVariantList& values)
    {
        // Values go by position and must match the column list in number: sqlite3_reset keeps old
        // bindings, so a value left out would repeat the previous row's. SQLite numbers parameters
        // from 1, hence i + 1.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.isNull()) {
                sqlite3_bind_null(m_stmt, i + 1);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy, because bytes is destroyed
                // before sqlite3_step runs.
                sqlite3_bind_blob(m_stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            } else {
                // The remaining types, string literals among them, go in as UTF-8 text.
                const QByteArray utf8 = v.toString().toUtf8();
                sqlite3_bind_text(m_stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(m_stmt);
        // Resetting before the check leaves the statement ready for the next row; rc still holds
        // the outcome of the step.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// An invalid QVariant, which Inserter binds as SQL NULL.
const QVariant Null;

QString dateText(const QDate& day, int hour = 0, int minute = 0)
{
    // Gives the stored form with seconds at zero: hour 8 and minute 5 become 08:05:00, and a day
    // alone means midnight.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:00")
                                                            .arg(hour, 2, 10, QLatin1Char('0'))
                                                            .arg(minute, 2, 10, QLatin1Char('0'));
}

// A small logo drawn pixel by pixel: a coloured band with a disc and three
// bars, saved as a Windows bitmap the way the companies' logos are stored.
QByteArray logo(QRgb background, QRgb accent)
{
    QImage image(180, 60, QImage::Format_RGB32);
    image.fill(background);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int dx = x - 30, dy = y - 30;
            const bool disc = dx * dx + dy * dy <= 22 * 22;
            // Each band of 18 rows has a bar in its rows 6 to 11, which gives y 6 to 11, 24 to 29
            // and 42 to 47. The right edge moves in by 30 each time, to 170, 140 and 110.
            const bool bar = x >= 65 && x < 170 && (y % 18) >= 6 && (y % 18) < 12 && x < 170 - (y / 18) * 30;
            if (disc || bar)
                image.setPixel(x, y, accent);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw Error(QStringLiteral("Não foi possível gerar o logotipo de demonstração."));
    return bytes;
}

// A production line that gets animals in writeDay. The shares of all the entries add up to 1.
struct Line {
    qint64 id;
    qint64 company;
    double share;  // part of the day's animals
};

struct Chamber {
    qint64 id;
    qint64 company;
    bool active;
    QString type;
};

struct Destination {
    qint64 id;
    QString code;
};

class DemoWriter {
public:
    DemoWriter(sqlite3* db, const DemoOptions& options) : m_db(db), m_options(options), m_random(options.seed) {}

    DemoSummary write()
    {
        writeCompanies();
        writeLinesAndChambers();
        writeReferenceData();
        writePeople();
        for (int d = 0; d < m_options.days; ++d)
            writeDay(m_options.firstDay.addDays(d), d);
        return m_summary;
    }

private:
    void writeCompanies()
    {
        Inserter empresa(m_db, "EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "SIF", "CIDADE", "UF", "LOGOTIPO"});
        empresa.row({1, "Frigorífico Vale Verde S.A.", "1234", "Campo Grande", "MS", logo(qRgb(0, 90, 50), qRgb(240, 200, 40))});
        empresa.row({2, "Frigorífico Serra Azul Ltda.", "4321", "Rio Verde", "GO", logo(qRgb(20, 40, 120), qRgb(230, 230, 230))});
        Inserter parametros(m_db, "PARAMETROS", {"CODIGO_EMPRESA", "DATA_EMISSAO_RELATORIO", "UTILIZA_DESCLASSIFICACAO_BANDA"});
        parametros.row({1, 1, 1});
        parametros.row({2, 0, 0});
        // The login made by createDatabaseFile has no company yet. It exists by now, because the
        // callback runs after addUser.
        allowCompany(m_db, kDemoUser, 1);
        allowCompany(m_db, kDemoUser, 2);
        // Must agree with the last column of PARAMETROS above, since writeDay reads this map and
        // not the table.
        m_bandMode = {{1, true}, {2, false}};
    }

    void writeLinesAndChambers()
    {
        Inserter linha(m_db, "LINHA_PRODUCAO",
                       {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO", "ATIVA", "TIPO_PROCESSO", "SIF", "LOCAL_PRODUCAO"});
        linha.row({1, 1, "Abate Bovinos", 1, "M", "1234", "Campo Grande-MS"});
        linha.row({2, 1, "Abate Bovinos - Linha 2", 1, "M", Null, Null});
        linha.row({3, 1, "Desossa", 1, "D", "1234", "Campo Grande-MS"});
        linha.row({4, 2, "Abate Bovinos", 1, "M", Null, Null});
        linha.row({5, 2, "Abate Bovinos - Linha Antiga", 0, "M", "4321", "Rio Verde-GO"});
        m_lines = {{1, 1, 0.55}, {2, 1, 0.15}, {4, 2, 0.30}};

        Inserter almox(m_db, "ALMOXARIFADO", {"CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "DESCRICAO"});
        almox.row({1, 1, "Câmaras Frias - Vale Verde"});
        almox.row({2, 2, "Câmaras Frias - Serra Azul"});

        // Company 1 has ten cooling chambers (so that "10" sorts before "2" as
        // text), one of them inactive, and a freezing tunnel; company 2 has
        // three, one inactive.
        for (int n = 1; n <= 14; ++n) {
            // Ids 1 to 11 belong to company 1 and 12 to 14 to company 2.
            const qint64 company = n <= 11 ? 1 : 2;
            const bool active = n != 9 && n != 14;
            const QString type = n == 11 ? QStringLiteral("T") : QStringLiteral("C");
            m_chambers.append({n, company, active, type});
        }
        Inserter camara(m_db, "CAMARA", {"ID_CAMARA", "CODIGO_CAMARA", "NUMERO_CAMARA", "DESCRICAO", "ATIVO", "TIPO_CAMARA"});
        Inserter endereco(m_db, "ENDERECO_ALMOXARIFADO",
                          {"ID_ENDERECO_ALMOXARIFADO", "ID_CAMARA", "CODIGO_ALMOXARIFADO", "DESCRICAO"});
        for (const Chamber& c : m_chambers) {
            // Numbers start again at 1 in company 2: id 12 is number 1, with code 112.
            const int number = c.company == 1 ? int(c.id) : int(c.id) - 11;
            const QString description = c.type == QLatin1String("C")
                ? QStringLiteral("Câmara de Resfriamento %1").arg(number, 2, 10, QLatin1Char('0'))
                : QStringLiteral("Túnel de Congelamento");
            camara.row({c.id, 100 + c.id, number, description, c.active ? 1 : 0, c.type});
            // The address id is chamber * 10 + rail: chamber 12, rail 3 is 123, and dividing by 10
            // gives the chamber back. writeDay relies on this, and it holds only for rails below
            // 10.
            for (int rail = 1; rail <= 4; ++rail)
                endereco.row({c.id * 10 + rail, c.id, c.company, QStringLiteral("Trilho %1").arg(rail)});
        }
    }

    void writeReferenceData()
    {
        Inserter destino(m_db, "DESTINO_ABATE",
                         {"ID_DESTINO_ABATE", "SIGLA", "DESCRICAO", "TIPO_DESTINO", "PRIORIDADE", "LIMITE_PH", "ATIVO"});
        struct Row {
            int id;
            const char* code;
            const char* description;
            const char* type;
            int priority;
            double ph;
            int active;
        } rows[] = {
            {1, "UE", "União Europeia", "P", 1, 5.8, 1},   {2, "HIL", "Cota Hilton", "P", 2, 5.8, 1},
            {3, "CHI", "China", "P", 3, 6.0, 1},           {4, "RUS", "Rússia", "P", 4, 6.2, 1},
            {5, "EUA", "Estados Unidos", "P", 5, 6.0, 0},  {6, "MI", "Mercado Interno", "P", 9, 6.4, 1},
            {7, "LIS", "Lista Geral", "L", 6, 6.2, 1},     {8, "ARA", "Países Árabes (Halal)", "L", 7, 6.2, 1},
        };
        for (const Row& r : rows) {
            destino.row({r.id, QString::fromUtf8(r.code), QString::fromUtf8(r.description), QString::fromUtf8(r.type),
                         r.priority, r.ph, r.active});
            // An inactive destination has a row but is never drawn for a record, so EUA stays out
            // and seven targets remain.
            if (r.active)
                m_conformTargets.append({r.id, QString::fromUtf8(r.code)});
        }
        // The active destinations of type P. The ids repeat those of the rows above and must
        // change with them.
        m_qualifications = {{1, "UE"}, {2, "HIL"}, {3, "CHI"}, {4, "RUS"}, {6, "MI"}};

        // writeDay draws these ids by range: 1 to 4 have GRAXARIA 0, while 5 and 6 have it set to
        // 1.
        Inserter tipificacao(m_db, "TIPIFICACAO_GADO", {"ID_TIPIFICACAO_GADO", "DESCRICAO", "GRAXARIA", "MOTIVO_DESCLASSIFICACAO"});
        tipificacao.row({1, "Macho Inteiro", 0, Null});
        tipificacao.row({2, "Macho Castrado", 0, Null});
        tipificacao.row({3, "Fêmea", 0, Null});
        tipificacao.row({4, "Novilha", 0, Null});
        tipificacao.row({5, "Graxaria", 1, "GRAX"});
        tipificacao.row({6, "Condenado - Graxaria", 1, "GRAX, CONDENADO"});

        Inserter motivo(m_db, "MOTIVO_DESCLASSIFICACAO", {"ID_MOTIVO_DESCLASSIFICACAO", "CODIGO", "SIGLA", "DESCRICAO"});
        struct Reason {
            int id;
            int code;
            const char* sigla;
            const char* description;
        } reasons[] = {
            {1, 7, "DEN", "Dentição fora do padrão"}, {2, 11, "CTS", "Contusão"},     {3, 12, "ABS", "Abscesso"},
            {4, 15, "PH", "pH acima do limite"},      {5, 21, "CIS", "Cisticercose"}, {6, 23, "TUB", "Tuberculose"},
            {7, 30, "HEM", "Hematoma"},               {8, 41, "FRA", "Fratura"},      {9, 52, "GOR", "Acabamento de gordura"},
        };
        for (const Reason& r : reasons) {
            motivo.row({r.id, r.code, QString::fromUtf8(r.sigla), QString::fromUtf8(r.description)});
            // Both values are needed: REGISTRO_ABATE stores the reason's SIGLA, HISTORICO_ANOMALIA
            // its id.
            m_reasons.append({r.id, QString::fromUtf8(r.sigla)});
        }

        Inserter ponto(m_db, "PONTO_CONTROLE", {"PONTO_CONTROLE", "ORDEM", "DESCRICAO"});
        ponto.row({"REC", 1, "Recepção"});
        ponto.row({"SAN", 3, "Sangria"});
        ponto.row({"VIS", 4, "Inspeção de Vísceras"});
        ponto.row({"CAR", 5, "Inspeção de Carcaça"});
        ponto.row({"TIP", 6, "Tipificação"});
        ponto.row({"CAM", 8, "Câmara Fria"});
        ponto.row({"EXP", 9, "Expedição"});
    }

    void writePeople()
    {
        const QStringList first = {"João", "Maria", "José", "Antônio", "Francisca", "Luís", "Ana", "Sebastião", "Conceição", "Raimundo"};
        const QStringList last = {"Araújo", "Ribeiro", "Gonçalves", "Magalhães", "Assunção", "Figueiredo", "Brandão", "Queiroz"};
        const QStringList farms = {"Boa Esperança", "Santa Luzia", "São João", "Três Irmãos", "Água Limpa", "Bela Vista",
                                   "Pontal", "Capão Bonito", "Rio Claro", "Santa Fé"};
        Inserter pecuarista(m_db, "PECUARISTA", {"ID_PECUARISTA", "NOME"});
        Inserter propriedade(m_db, "PROPRIEDADE_RURAL", {"ID_PROPRIEDADE_RURAL", "NOME", "ID_PECUARISTA"});
        int property = 0;
        for (int p = 1; p <= 24; ++p) {
            pecuarista.row({p, m_random.pick(first) + QLatin1Char(' ') + m_random.pick(last)});
            // n is drawn once, before the loop, so each of the 24 owners gets one or two farms and
            // the total lies between 24 and 48.
            for (int k = 0, n = m_random.between(1, 2); k < n; ++k) {
                ++property;
                propriedade.row({property, QStringLiteral("Fazenda ") + m_random.pick(farms), p});
                m_properties.append({property, p});
            }
        }
    }

    void writeDay(const QDate& day, int dayIndex)
    {
        Inserter ordem(m_db, "ORDEM_COMPRA_GADO",
                       {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", "ID_PECUARISTA", "ID_PROPRIEDADE_RURAL"});
        Inserter lote(m_db, "LOTE_ABATE", {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "SEQUENCIA", "DATA", "ID_DESTINO_ABATE"});
        Inserter dia(m_db, "DIA", {"ID_DIA", "NUMERO_DIA", "DESCLASSIFICADO"});
        Inserter registro(m_db, "REGISTRO_ABATE",
                          {"ID_REGISTRO_ABATE", "CODIGO_EMPRESA", "ID_LOTE_ABATE", "DATA_ABATE", "SEQUENCIA_ABATE", "ID_DIA",
                           "NUMERO_BRINCO", "RESULTADO_CLASSIFICACAO", "MOTIVO_DESCLASSIFICACAO", "ID_TIPIFICACAO",
                           "ID_TIPIFICACAO_B", "ID_ENDERECO_ALMOXARIFADO", "ID_ENDERECO_ALMOXARIFADO_B",
                           "PROCEDENCIA_CAMARA", "PROCEDENCIA_CAMARA_B", "PROCEDENCIA_CLASSFINAL", "PROCEDENCIA_CLASSFINAL_B"});
        Inserter conforme(m_db, "REGISTRO_ABATE_DESTINO", {"ID_REGISTRO_ABATE", "BANDA", "ID_DESTINO_ABATE"});
        Inserter anomalia(m_db, "HISTORICO_ANOMALIA",
                          {"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "BANDA", "PONTO_CONTROLE", "RESULTADO_CLASSIFICACAO",
                           "ID_MOTIVO_DESCLASSIFICACAO", "DATA_OCORRENCIA"});
        Inserter abertura(m_db, "HISTORICO_ABERTURA_CAMARA",
                          {"ID_HISTORICO_ABERTURA_CAMARA", "ID_CAMARA", "DATA_ABATE", "DATA_ABERTURA_CAMARA",
                           "DATA_FECHAMENTO_CAMARA", "MATURACAO"});

        // Days differ in volume so that one of them is clearly the busiest.
        const double volume = 0.7 + 0.6 * m_random.below(1000) / 1000.0;
        // volume runs from 0.7 to just under 1.3, so 100 animals per day become 70 to 130 on a
        // given day.
        const int animals = std::max(1, int(std::lround(m_options.animalsPerDay * volume)));
        const bool lastDay = dayIndex == m_options.days - 1;
        QMap<qint64, int> perLine;
        // Filled while the animals are written and read afterwards for the opening records. A QMap
        // iterates in key order, which keeps the draws made in that loop in a fixed order.
        QMap<qint64, bool> chambersUsed;
        // Lot numbers start again every day, per company.
        m_lotSequence.clear();

        for (const Line& line : m_lines) {
            if (line.id == 2)
                m_firstLotOfLine2 = m_lotSequence.value(line.company) + 1;
            // Of 100 animals the lines get 55, 15 and 30. With rounding and the minimum of one the
            // sum can differ from animals, so the day's total is added up from perLine.
            const int lineAnimals = std::max(1, int(std::lround(animals * line.share)));
            perLine[line.id] = lineAnimals;
            const bool band = m_bandMode.value(line.company);
            // Without band mode a single "AB" entry covers both sides; with it the sides are
            // written apart as "A" and "B".
            const QString bandA = band ? QStringLiteral("A") : QStringLiteral("AB");

            // The line fills a few of its company's active cooling chambers,
            // starting from a different one each day.
            QList<Chamber> chambers;
            for (const Chamber& c : m_chambers)
                if (c.company == line.company && c.active && c.type == QLatin1String("C"))
                    chambers.append(c);
            const int firstChamber = (dayIndex * 2 + int(line.id)) % int(chambers.size());
            const int chamberCount = std::min(int(chambers.size()), std::max(1, lineAnimals / 40 + 1));
            // Rounded up so that a / perChamber stays below chamberCount: 55 animals take 55 / 40
            // + 1 = 2 chambers, the first with 28 and the second with 27.
            const int perChamber = (lineAnimals + chamberCount - 1) / chamberCount;

            int sequenceInLot = 0, lotSize = 0, lotSequence = 0;
            qint64 lotId = 0, lotDestination = 0;
            for (int a = 0; a < lineAnimals; ++a) {
                // Asked before each animal. The exception leaves through the callback, so
                // createDatabaseFile reaches neither COMMIT nor the rename.
                if (m_options.interrupted && m_options.interrupted())
                    throw Error(QStringLiteral("Interrompido: o banco de demonstração não foi criado."));
                // Both start at 0, so the first animal opens a lot. Each lot gets an order of its
                // own, whose row goes in before the lot that refers to it.
                if (sequenceInLot == lotSize) {
                    ++m_orderId;
                    const auto& property = m_random.pick(m_properties);
                    ordem.row({m_orderId, line.company, line.id, property.second, property.first});
                    lotId = ++m_lotId;
                    lotSequence = ++m_lotSequence[line.company];
                    // 6 is MI, which is also one of the five qualifications, so it is drawn for
                    // 0.3 + 0.7 / 5 = 44 percent of the lots.
                    lotDestination = m_random.chance(0.7) ? m_random.pick(m_qualifications).id : 6;
                    // One lot of the second line on the second day was registered
                    // the day before its slaughter.
                    const QDate lotDay = dayIndex == 1 && line.id == 2 && lotSequence == m_firstLotOfLine2 ? day.addDays(-1) : day;
                    lote.row({lotId, m_orderId, lotSequence, dateText(lotDay), lotDestination});
                    // The last lot of a line may stay shorter, since the loop ends with the
                    // animals.
                    lotSize = m_random.between(12, 45);
                    sequenceInLot = 0;
                }
                ++sequenceInLot;

                // From start index 1 with 28 per chamber, animals 0 to 27 go to index 1 and the
                // next ones to index 2; the remainder wraps round at the end of the list.
                const Chamber& chamber = chambers[(firstChamber + a / perChamber) % chambers.size()];
                chambersUsed[chamber.id] = true;
                const qint64 address = chamber.id * 10 + m_random.between(1, 4);

                const qint64 recordId = ++m_recordId;
                // Stays NULL for about one record in ten, which then has no DIA row.
                QVariant diaId;
                if (m_random.chance(0.9)) {
                    diaId = ++m_diaId;
                    // Derived from the id so that no number repeats: id 1 gives 005300007.
                    dia.row({diaId, QStringLiteral("%1").arg(5300000 + m_diaId * 7, 9, 10, QLatin1Char('0')),
                             m_random.chance(0.05) ? 1 : 0});
                }
                // "105" and twelve digits derived from the record id: record 1 gives
                // 105700000000131.
                const QString earTag = QStringLiteral("105%1").arg(qint64(700000000000LL + recordId * 131), 12, 10, QLatin1Char('0'));

                const bool rendering = m_random.chance(0.03);
                const int typing = rendering ? m_random.between(5, 6) : m_random.between(1, 4);
                QVariant typingB, addressB, camaraB, classB;
                if (band) {
                    // A rendering animal has the same typing on both sides, without a draw;
                    // otherwise about 3 percent of the B sides get typing 5 on their own.
                    typingB = rendering || !m_random.chance(0.03) ? typing : 5;
                    // One draw decides: 4 percent have no B address, 4 percent lie on rail 1 of
                    // the next chamber in the list, and the rest share the address of side A.
                    const double r = m_random.below(1000) / 1000.0;
                    if (r < 0.04)
                        addressB = Null;  // band B found only through the band-A address
                    else if (r < 0.08)
                        addressB = chambers[(firstChamber + a / perChamber + 1) % chambers.size()].id * 10 + 1;
                    else
                        addressB = address;
                    camaraB = m_random.chance(0.25) ? QVariant(m_random.pick(m_qualifications).id) : Null;
                    classB = m_random.chance(0.5) ? QVariant(m_random.pick(m_qualifications).id) : Null;
                } else if (m_random.chance(0.02)) {
                    // Without band mode a stray band-B address still puts the
                    // record in that chamber's list.
                    addressB = chambers[(firstChamber + a / perChamber + 1) % chambers.size()].id * 10 + 2;
                }
                // A chamber reached only by a B side counts as used too, so that it is considered
                // for an opening record.
                if (addressB.isValid() && !addressB.isNull())
                    chambersUsed[addressB.toLongLong() / 10] = true;

                QVariant result = m_random.chance(0.02) ? Null : QVariant(QStringLiteral("C"));
                QVariant reason;
                // Drawn even when the result is NULL, which then stays NULL. Otherwise a value
                // below 0.05 gives NR and one from 0.05 to below 0.12 gives NE, the only result
                // stored with a reason; the rest stay C.
                const double outcome = m_random.below(1000) / 1000.0;
                if (!result.isNull() && outcome < 0.05) {
                    result = QStringLiteral("NR");
                } else if (!result.isNull() && outcome < 0.12) {
                    result = QStringLiteral("NE");
                    reason = m_random.pick(m_reasons).second;
                }
                const QVariant camaraA = m_random.chance(0.25) ? QVariant(m_random.pick(m_qualifications).id) : Null;
                const QVariant classA = m_random.chance(0.5) ? QVariant(m_random.pick(m_qualifications).id) : Null;

                // The slaughter sequence a + 1 starts again for each line every day. This row goes
                // in before the destination and anomaly rows that carry its id.
                registro.row({recordId, line.company, lotId, dateText(day), a + 1, diaId, earTag, result, reason, typing,
                              typingB, address, addressB, camaraA, camaraB, classA, classB});

                QStringList bands = {bandA};
                if (band)
                    bands << QStringLiteral("B");
                for (const QString& side : bands) {
                    // The destinations a side conforms to: a run of the list
                    // from a random start, by priority.
                    if (!rendering && m_random.chance(0.92)) {
                        // Takes up to three neighbours, fewer near the end of the list: of the
                        // seven targets, start 1 gives HIL, CHI and RUS, and start 6 gives only
                        // ARA.
                        const int from = m_random.below(int(m_conformTargets.size()));
                        for (int k = from; k < m_conformTargets.size() && k < from + 3; ++k)
                            conforme.row({recordId, side, m_conformTargets[k].id});
                    }
                    if (m_random.chance(0.12)) {
                        // XXX has no row in PONTO_CONTROLE, so some anomalies carry a control
                        // point that cannot be looked up there.
                        static const QList<QString> points = {"SAN", "VIS", "CAR", "TIP", "CAM", "EXP", "XXX"};
                        const int count = m_random.between(1, 3);
                        for (int k = 0; k < count; ++k) {
                            // The first anomaly of a side is CAM half of the time before the list
                            // is even drawn from, which makes that point the most frequent.
                            const QString point = k == 0 && m_random.chance(0.5) ? QStringLiteral("CAM") : m_random.pick(points);
                            // The second draw splits the remaining 40 percent, giving NR 60, NE 20
                            // and OK 20 percent.
                            const QString verdict = m_random.chance(0.6) ? QStringLiteral("NR")
                                : m_random.chance(0.5)                   ? QStringLiteral("NE")
                                                                         : QStringLiteral("OK");
                            anomalia.row({++m_anomalyId, recordId, side, point, verdict, m_random.pick(m_reasons).first,
                                          dateText(day, 8 + m_random.below(8), m_random.below(60))});
                        }
                    }
                }
            }
            m_summary.records += lineAnimals;
        }

        // Opening records: closed chambers on past days; on the last day
        // some are still open and one has none at all.
        for (auto it = chambersUsed.cbegin(); it != chambersUsed.cend(); ++it) {
            const qint64 chamber = it.key();
            // On the last day chambers 2, 7 and 12 get no row even when used. This test comes
            // first, so 12, which also divides by 3, is skipped rather than left open.
            if (lastDay && chamber % 5 == 2)
                continue;
            const bool open = lastDay && chamber % 3 == 0;
            // Chambers 3 and 7 are the cooling chambers that mature; they close two days after the
            // slaughter instead of one.
            const int maturation = chamber % 4 == 3 ? 1 : 0;
            abertura.row({++m_openingId, chamber, dateText(day), dateText(day, 6, 0),
                          open ? Null : QVariant(dateText(day.addDays(maturation ? 2 : 1), 5 + m_random.below(4), m_random.below(60))),
                          maturation});
            // One chamber is opened twice on the first day.
            if (dayIndex == 0 && chamber == 4)
                abertura.row({++m_openingId, chamber, dateText(day), dateText(day, 14, 0), dateText(day.addDays(1), 10, 30), 0});
        }

        m_summary.days.append(day);
        int total = 0;
        for (int n : perLine)
            total += n;
        // Strictly greater, so of equal days the earliest wins, and below, of equal lines, the one
        // with the lowest id. The total covers the lines of both companies.
        if (total > m_summary.busiestDayRecords) {
            m_summary.busiestDay = day;
            m_summary.busiestDayRecords = total;
            m_summary.busiestLine = 0;
            m_summary.busiestLineRecords = 0;
            for (auto l = perLine.cbegin(); l != perLine.cend(); ++l)
                if (l.value() > m_summary.busiestLineRecords) {
                    m_summary.busiestLine = l.key();
                    m_summary.busiestLineRecords = l.value();
                }
        }
    }

    sqlite3* m_db;
    DemoOptions m_options;
    Random m_random;
    DemoSummary m_summary;
    QMap<qint64, bool> m_bandMode;
    QList<Line> m_lines;
    QList<Chamber> m_chambers;
    QList<Destination> m_conformTargets;
    QList<Destination> m_qualifications;
    // Reason id and its SIGLA.
    QList<QPair<int, QString>> m_reasons;
    // Property id first, then the id of its owner.
    QList<QPair<int, int>> m_properties;
    // The last lot number given out on the current day, by company.
    QMap<qint64, int> m_lotSequence;
    int m_firstLotOfLine2 = 0;
    // The last ids given out. They run on over all days, so that a key used on one day is not used
    // again on the next.
    qint64 m_orderId = 0, m_lotId = 0, m_recordId = 0, m_diaId = 0, m_anomalyId = 0, m_openingId = 0;
};

} // namespace

DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options)
{
    // The options are checked before createDatabaseFile makes any file, so a refused call leaves
    // the disk untouched.
    if (options.days < 1 || options.animalsPerDay < 1)
        throw Error(QStringLiteral("Informe ao menos um dia e um animal por dia."));
    if (options.days > kMaxDemoDays || options.animalsPerDay > kMaxDemoAnimalsPerDay)
        throw Error(QStringLiteral("No máximo %1 dias e %2 animais por dia.").arg(kMaxDemoDays).arg(kMaxDemoAnimalsPerDay));
    if (!options.firstDay.isValid())
        throw Error(QStringLiteral("Data inicial inválida."));
    DemoSummary summary;
    // The summary is set inside the callback but returned only once createDatabaseFile has
    // committed and renamed the file; if that fails, its exception goes to the caller instead.
    createDatabaseFile(path, {kDemoUser, kDemoPassword, options.rolePassword}, options.hashIterations, options.overwrite,
                       [&](sqlite3* db) { summary = DemoWriter(db, options).write(); });
    return summary;
}

} // namespace r08::platform::server
