#include "module/ModuleDir.h"

#include <QFileInfo>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace r08::module {

QString libraryDir()
{
#if defined(_WIN32)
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

} // namespace r08::module
