/* A foreign host in plain C: loads the module with dlopen and drives it through
   its exported entry points only.
   usage: dlopen_host LIBRARY SETTINGS_TEXT WRONG_SETTINGS_TEXT */
#include "module/Version.h"
#include "module/r08.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char* what)
{
    printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++failures;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY SETTINGS WRONG_SETTINGS\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }

    R08_DBSyncXE_fn dbSync = (R08_DBSyncXE_fn)dlsym(module, "DBSyncXE");
    R08_SetEmpresa_fn setEmpresa = (R08_SetEmpresa_fn)dlsym(module, "SetEmpresa");
    R08_ShowReport_fn v6 = (R08_ShowReport_fn)dlsym(module, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    R08_ShowReport_fn v8 = (R08_ShowReport_fn)dlsym(module, "Ex_F_RMapeamentoCamaraResfriamentoV8");
    R08_LibExit_fn libExit = (R08_LibExit_fn)dlsym(module, "LibExit");
    R08_LastError_fn lastError = (R08_LastError_fn)dlsym(module, "R08_LastError");
    R08_Version_fn version = (R08_Version_fn)dlsym(module, "R08_Version");
    R08_OpenArchive_fn openArchive = (R08_OpenArchive_fn)dlsym(module, "R08_OpenArchive");
    check(dbSync && setEmpresa && v6 && v8 && libExit && lastError && version && openArchive,
          "the eight entry points are exported");
    if (failures)
        return 1;
    check(dlsym(module, "_ZN3r086module7LibExitEv") == NULL, "internal functions stay hidden");

    check(strcmp(version(), R08_VERSION_STRING) == 0, "R08_Version before anything else gives the project version");

    dbSync(0, 0, argv[2]);
    check(lastError() == NULL, "DBSyncXE opens the connection");

    setEmpresa(12.0);
    check(lastError() == NULL, "SetEmpresa");

    /* The settings text is no report archive: refused with a clear message. */
    openArchive(argv[0]);
    check(lastError() != NULL && strstr(lastError(), "não é um arquivo de relatório R08") != NULL,
          "R08_OpenArchive refuses a file that is no report archive and returns");
    openArchive(NULL);
    check(lastError() != NULL, "R08_OpenArchive refuses no file name");

    dbSync(-1, 42, argv[3]);
    check(lastError() != NULL && strstr(lastError(), "ORA-01017") != NULL,
          "a wrong password fails with the server's message and returns");
    version();
    check(lastError() != NULL, "R08_Version leaves the last error alone");

    dbSync(0, 0, argv[2]);
    check(lastError() == NULL, "a later call succeeds again");

    libExit();
    check(lastError() == NULL, "LibExit");
    libExit();
    check(lastError() == NULL, "LibExit a second time does nothing");

    dbSync(0, 0, argv[2]);
    check(lastError() != NULL, "calls after LibExit are refused");

    dlclose(module);
    return failures ? 1 : 0;
}
