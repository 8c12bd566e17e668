/* A Windows host in plain C: loads r08.dll with LoadLibrary and drives it
   through its exports only, in the order of the Linux C host test.
   usage: loadlibrary_host LIBRARY VERSION SETTINGS_FILE WRONG_SETTINGS_FILE
   The settings files are read as bytes and handed over as they are (UTF-8):
   their text may name a database whose path is not ASCII. The module must run
   unattended (R08_UNATTENDED), as no one closes its error box here. */
#include "r08.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char* what)
{
    printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    fflush(stdout);
    if (!ok)
        ++failures;
}

static char* readFile(const char* name)
{
    FILE* file = fopen(name, "rb");
    if (!file)
        return NULL;
    char* text = calloc(1, 64 * 1024);
    if (text)
        fread(text, 1, 64 * 1024 - 1, file);
    fclose(file);
    return text;
}

#define RESOLVE(type, name) ((type)(void (*)(void))GetProcAddress(module, name))

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s LIBRARY VERSION SETTINGS_FILE WRONG_SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    char* settings = readFile(argv[3]);
    char* wrongSettings = readFile(argv[4]);
    if (!settings || !wrongSettings) {
        fprintf(stderr, "cannot read the settings files\n");
        return 2;
    }

    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        fprintf(stderr, "LoadLibrary(%s) failed: error %lu\n", argv[1], GetLastError());
        return 2;
    }

    R08_DBSyncXE_fn dbSync = RESOLVE(R08_DBSyncXE_fn, "DBSyncXE");
    R08_SetEmpresa_fn setEmpresa = RESOLVE(R08_SetEmpresa_fn, "SetEmpresa");
    R08_ShowReport_fn v6 = RESOLVE(R08_ShowReport_fn, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    R08_ShowReport_fn v8 = RESOLVE(R08_ShowReport_fn, "Ex_F_RMapeamentoCamaraResfriamentoV8");
    R08_LibExit_fn libExit = RESOLVE(R08_LibExit_fn, "LibExit");
    R08_LastError_fn lastError = RESOLVE(R08_LastError_fn, "R08_LastError");
    R08_Version_fn version = RESOLVE(R08_Version_fn, "R08_Version");
    R08_OpenArchive_fn openArchive = RESOLVE(R08_OpenArchive_fn, "R08_OpenArchive");
    check(dbSync && setEmpresa && v6 && v8 && libExit && lastError && version && openArchive,
          "the eight entry points are exported by their plain names");
    if (failures)
        return 1;
    /* The 32-bit compiler would decorate a __stdcall name (_LibExit@0): the
       .def file keeps it plain, so that form must not be there. */
    check(GetProcAddress(module, "_LibExit@0") == NULL && GetProcAddress(module, "LibExit@0") == NULL,
          "no decorated names");

    check(strcmp(version(), argv[2]) == 0, "R08_Version before anything else gives the project version");

    dbSync(-1, 42, wrongSettings);
    /* The message in UTF-8 bytes, whatever the machine's code page. */
    check(lastError() != NULL && strstr(lastError(), "ORA-01017: nome do usu\xc3\xa1rio/senha inv\xc3\xa1lido") != NULL,
          "a wrong password fails with the server's message, in UTF-8, and returns");
    if (lastError())
        printf("    R08_LastError: %s\n", lastError());
    version();
    check(lastError() != NULL, "R08_Version leaves the last error alone");

    dbSync(0, 0, settings);
    check(lastError() == NULL, "DBSyncXE opens the demo database named in UTF-8");
    if (lastError())
        printf("    R08_LastError: %s\n", lastError());

    setEmpresa(1);
    check(lastError() == NULL, "SetEmpresa");

    libExit();
    check(lastError() == NULL, "LibExit");
    libExit();
    check(lastError() == NULL, "LibExit a second time does nothing");
    dbSync(0, 0, settings);
    check(lastError() != NULL, "calls after LibExit are refused");

    check(FreeLibrary(module) != 0, "FreeLibrary");
    free(settings);
    free(wrongSettings);
    return failures ? 1 : 0;
}
