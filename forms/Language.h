#pragma once

namespace r08::forms {

// The module speaks Brazilian Portuguese whatever the machine's language:
// dates and numbers in the pt_BR locale, and Qt's own texts (standard
// buttons, the calendar, the print and file dialogs) from Qt's Brazilian
// Portuguese translations. Runs once; later calls do nothing. False when Qt's
// translations are not installed (its texts then stay in English).
bool usePortuguese();

} // namespace r08::forms
