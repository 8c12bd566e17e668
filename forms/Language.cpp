/*
 * Switches the application to Brazilian Portuguese once and remembers whether Qt's own texts could
 * be translated. Later calls return the first result and ignore their argument. The default locale
 * changes even when no translation is found.
 */
#include "forms/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace r08::forms {

bool usePortuguese(const QString& fallbackDir)
{
    static bool done = false;
    static bool translated = false;
    if (done)
        return translated;
    done = true;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // Debian ships them in qt6-translations-l10n; the translator lives as long
    // as the application it speaks for.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The fallback directory is tried only when Qt's own translations path yields nothing; an
    // empty argument skips it.
    translated = translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                 || (!fallbackDir.isEmpty()
                     && translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), fallbackDir));
    if (translated)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return translated;
}

} // namespace r08::forms
