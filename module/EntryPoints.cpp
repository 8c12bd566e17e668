// The exported entry points. Nothing thrown inside the module crosses this
// boundary: a failure shows the standard error box, as a host's default handler
// would, and is kept for R08_LastError.
#include "module/r08.h"

#include "forms/MessageBox.h"
#include "module/ModuleDir.h"
#include "module/U_Module.h"
#include "module/Version.h"

#include <QString>

#include <exception>
#include <string>

namespace {

std::string lastError;
bool failed = false;

template <typename F>
void entryPoint(F&& work)
{
    failed = false;
    lastError.clear();
    try {
        r08::module::setModuleDir(r08::module::libraryDir());
        work();
    } catch (...) {
        const QString message = r08::forms::exceptionMessage(std::current_exception());
        lastError = message.toStdString();
        failed = true;
        try {
            if (r08::module::isStarted())
                r08::forms::showErrorBox(message);
        } catch (...) {
            // The message stays available through R08_LastError.
        }
    }
}

} // namespace

extern "C" {

R08_EXPORT void R08_CALL DBSyncXE(int32_t, int32_t, const char* settings)
{
    entryPoint([settings] {
        r08::module::DBSyncXE(settings ? QString::fromUtf8(settings) : QString());
    });
}

R08_EXPORT void R08_CALL SetEmpresa(double codigo_empresa)
{
    entryPoint([codigo_empresa] { r08::module::SetEmpresa(codigo_empresa); });
}

R08_EXPORT void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(int32_t, uint8_t modal)
{
    entryPoint([modal] { r08::module::OpenMapeamento(6, modal != 0); });
}

R08_EXPORT void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV8(int32_t, uint8_t modal)
{
    entryPoint([modal] { r08::module::OpenMapeamento(8, modal != 0); });
}

R08_EXPORT void R08_CALL LibExit(void)
{
    entryPoint([] { r08::module::LibExit(); });
}

R08_EXPORT void R08_CALL R08_OpenArchive(const char* fileName)
{
    entryPoint([fileName] { r08::module::OpenArchive(fileName ? QString::fromUtf8(fileName) : QString()); });
}

R08_EXPORT const char* R08_CALL R08_LastError(void)
{
    return failed ? lastError.c_str() : nullptr;
}

R08_EXPORT const char* R08_CALL R08_Version(void)
{
    return R08_VERSION_STRING;
}

} // extern "C"
