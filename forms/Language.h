#pragma once

#include <QString>

namespace r08::forms {

// The module speaks Brazilian Portuguese whatever the machine's language:
// dates and numbers in the pt_BR locale, and Qt's own texts (standard
// buttons, the calendar, the print and file dialogs) from Qt's Brazilian
// Portuguese translations, from Qt's own folder, else from `fallbackDir` (the
// copy a Windows plant keeps beside the module). Runs once; later calls do
// nothing. False when neither has them (Qt's texts then stay in English).
bool usePortuguese(const QString& fallbackDir = {});

} // namespace r08::forms
