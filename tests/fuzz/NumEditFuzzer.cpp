// The numeric edit box's typing rules: any keys typed, with the caret and the
// selection anywhere, keep its text a number whose sign the value shows.
#include "forms/NumEditTyping.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QRegularExpression>

using namespace r08::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NumEditTyping rules;
    rules.decimals = data[0] % 4;
    rules.separator = data[1] & 1 ? QLatin1Char(',') : QLatin1Char('.');
    // A box that holds at most 12 characters.
    rules.fits = [](const QString& text) { return text.size() <= 12; };
    const QRegularExpression number(rules.decimals == 0
                                        ? QStringLiteral("^-?[0-9]*$")
                                        : QStringLiteral("^-?[0-9]*(\\%1[0-9]{0,%2})?$").arg(rules.separator).arg(rules.decimals));
    NumEditState state{QStringLiteral("0"), 1};
    if (rules.decimals > 0)
        state.text = QStringLiteral("0") + rules.separator + QString(rules.decimals, u'0');
    state.cursor = int(state.text.size());

    static const char keys[] = "0123456789-,.-x ";
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        const int length = int(state.text.size());
        switch (op % 4) {
        case 0: // the caret moves
            state.cursor = arg % (length + 1);
            state.selectionStart = -1;
            state.selectionLength = 0;
            break;
        case 1: // a selection, the whole text or a part
            state.selectionStart = length ? arg % length : 0;
            state.selectionLength = length ? 1 + (arg / 16) % (length - state.selectionStart) : 0;
            if (arg % 5 == 0) {
                state.selectionStart = 0;
                state.selectionLength = length;
            }
            state.cursor = state.selectionStart + state.selectionLength;
            break;
        default: // a key
            rules.type(state, QLatin1Char(keys[arg % (sizeof keys - 1)]));
            break;
        }
        const QString shown = state.text + QStringLiteral(" | caret ") + QString::number(state.cursor);
        R08_FUZZ_CHECK(number.match(state.text).hasMatch(), shown);
        R08_FUZZ_CHECK(state.cursor >= 0 && state.cursor <= state.text.size(), shown);
        const double value = NumEditTyping::value(state.text, QString(rules.separator));
        // The value carries the text's sign whenever it is not zero.
        R08_FUZZ_CHECK(value >= 0 || state.text.startsWith(u'-'), shown);
        R08_FUZZ_CHECK(value <= 0 || !state.text.startsWith(u'-'), shown);
    }
    return 0;
}
