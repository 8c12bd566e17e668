/*
 * Locates the folder the module was loaded from and makes the report's fonts available from it.
 * The bundled fonts have to be added before the required ones are checked, because the check asks
 * Qt's font database, which the first step fills.
 */
#include "module/ModuleDir.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace r08::module {

QString libraryDir()
{
#if defined(_WIN32)
    // The function's own address identifies the library that contains it, not the host program.
    // The flags leave the reference count alone, so there is no handle to release.
    HMODULE handle = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&libraryDir), &handle)
        && GetModuleFileNameW(handle, path, MAX_PATH))
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
    return {};
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryDir), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
#endif
}

int addBundledFonts(const QString& dir)
{
    // -1 means not tried yet. A result of 0 is final too, and later calls return the first count
    // whatever folder they name.
    static int added = -1;
    if (added >= 0)
        return added;
    added = 0;
    const QDir fonts(QDir(dir).filePath(QStringLiteral("fonts")));
    for (const QFileInfo& file : fonts.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        if (QFontDatabase::addApplicationFont(file.absoluteFilePath()) >= 0)
            ++added;
    return added;
}

void requireReportFonts(const QString& dir)
{
    // Collects every missing family first, so that one message names them all.
    QStringList missing;
    for (const QString& family : {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                  QStringLiteral("Liberation Mono")})
        if (!QFontDatabase::hasFamily(family))
            missing << family;
    if (!missing.isEmpty())
        throw Error(QStringLiteral("As fontes do relatório (%1) não estão instaladas nem na pasta \"%2\": "
                                   "instale o módulo de novo.")
                        .arg(missing.join(QStringLiteral(", ")),
                             QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("fonts")))));
}

} // namespace r08::module
