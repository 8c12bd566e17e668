// The legend keys split out of a summary's status and anomaly texts.
#include "reports/U_RMapeamentoCamaraResfriamento_LegendItems.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The items written back as a comma list that quotes what needs it.
QString joined(const QStringList& items)
{
    QStringList out;
    for (QString item : items) {
        bool plain = !item.startsWith(u'"');
        for (QChar c : item)
            plain = plain && c.unicode() > 32 && c != u',';
        out << (plain ? item : QLatin1Char('"') + item.replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"'));
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = r08::testing::textOf(data, size);
    const QStringList items = r08::reports::splitLegendItems(text);
    for (const QString& item : items)
        R08_FUZZ_CHECK(!item.isEmpty(), text);
    if (!text.contains(u'"')) {
        for (const QString& item : items) {
            for (QChar c : item)
                R08_FUZZ_CHECK(c.unicode() > 32 && c != u',', item);
            R08_FUZZ_CHECK(text.contains(item), item);
        }
    }
    // Split, written back and split again: the same items.
    R08_FUZZ_CHECK(r08::reports::splitLegendItems(joined(items)) == items, text + QStringLiteral("\n=>\n") + joined(items));
    return 0;
}
