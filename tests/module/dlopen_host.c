/* A foreign host in plain C: loads the module with dlopen and drives it through
   its exported entry points only. The windows the module shows are read and
   closed by the window robot (window_robot.cpp), which stands in for the person
   and the host's message loop.
   usage: dlopen_host LIBRARY VERSION SETTINGS WRONG_SETTINGS ROBOT ARCHIVE
                      COMPANY_A LINE_A COMPANY_B LINE_B REFUSED_COMPANY
   SETTINGS open the database with COMPANY_A current; LINE_x is the line the
   request window offers first while company x is current; the user may not
   work for REFUSED_COMPANY. */
#include "r08.h"

#include <dlfcn.h>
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

typedef void (*robot_start_fn)(void);
typedef void (*robot_turn_fn)(void);
typedef const char* (*robot_seen_fn)(void);

static robot_turn_fn robotTurn;
static robot_seen_fn robotSeen;

/* The windows seen since the last call hold `what`, each line of it once. */
static int seenOnce(const char* what)
{
    const char* seen = robotSeen();
    const char* first = strstr(seen, what);
    return first && !strstr(first + 1, what);
}

int main(int argc, char** argv)
{
    if (argc != 12) {
        fprintf(stderr, "usage: %s LIBRARY VERSION SETTINGS WRONG_SETTINGS ROBOT ARCHIVE "
                        "COMPANY_A LINE_A COMPANY_B LINE_B REFUSED_COMPANY\n", argv[0]);
        return 2;
    }
    const char* settings = argv[3];
    const char* wrongSettings = argv[4];
    const char* archive = argv[6];
    const double companyA = atof(argv[7]), companyB = atof(argv[9]), refused = atof(argv[11]);
    char text[512];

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

    check(strcmp(version(), argv[2]) == 0, "R08_Version before anything else gives the project version");

    dbSync(-1, 42, wrongSettings);
    check(lastError() != NULL && strstr(lastError(), "ORA-01017") != NULL,
          "a wrong password fails with the server's message and returns");
    version();
    check(lastError() != NULL, "R08_Version leaves the last error alone");

    /* The module's application object is there now: the robot can watch. */
    void* robot = dlopen(argv[5], RTLD_NOW | RTLD_LOCAL);
    robot_start_fn robotStart = robot ? (robot_start_fn)dlsym(robot, "r08_robot_start") : NULL;
    robotTurn = robot ? (robot_turn_fn)dlsym(robot, "r08_robot_turn") : NULL;
    robotSeen = robot ? (robot_seen_fn)dlsym(robot, "r08_robot_seen") : NULL;
    if (!robotStart || !robotTurn || !robotSeen) {
        fprintf(stderr, "window robot: %s\n", robot ? dlerror() : "not loaded");
        return 2;
    }
    robotStart();

    v6(0, 1);
    check(lastError() != NULL && robotSeen()[0] == 0, "no request window without a connection, and a message");

    dbSync(0, 0, settings);
    check(lastError() == NULL, "DBSyncXE opens the connection");

    /* Modal: the call returns once the window is closed. The line offered
       first is one of the current company. */
    v6(0, 1);
    snprintf(text, sizeof text, "F_RMapeamentoCamaraResfriamentoV6 modal line=%s:", argv[8]);
    check(lastError() == NULL && seenOnce(text), "V6, modal, offers the default company's line first");

    setEmpresa(companyB);
    check(lastError() == NULL, "SetEmpresa to another company");
    /* Modeless: the call returns with the window open; the host's loop runs it. */
    v8(0, 0);
    check(lastError() == NULL, "V8, modeless, returns with its window open");
    robotTurn();
    snprintf(text, sizeof text, "F_RMapeamentoCamaraResfriamentoV8 modeless line=%s:", argv[10]);
    check(seenOnce(text), "V8, modeless, offers the other company's line first");

    setEmpresa(companyA);
    check(lastError() == NULL, "SetEmpresa back");
    v8(0, 1);
    snprintf(text, sizeof text, "F_RMapeamentoCamaraResfriamentoV8 modal line=%s:", argv[8]);
    check(lastError() == NULL && seenOnce(text), "V8, modal, offers the first company's line first again");

    /* A company the user may not work for: refused, the current one stays. */
    setEmpresa(refused);
    snprintf(text, sizeof text, "empresa %s", argv[11]);
    check(lastError() != NULL && strstr(lastError(), text) != NULL, "SetEmpresa refuses a company not granted");
    v6(0, 1);
    snprintf(text, sizeof text, "F_RMapeamentoCamaraResfriamentoV6 modal line=%s:", argv[8]);
    check(lastError() == NULL && seenOnce(text), "after the refusal the company is the one before");

    openArchive(archive);
    check(lastError() == NULL && seenOnce("Visualização modal outline="),
          "R08_OpenArchive shows the archive's pages, modally");
    /* This program is no report archive: refused with a clear message. */
    openArchive(argv[0]);
    check(lastError() != NULL && strstr(lastError(), "não é um arquivo de relatório R08") != NULL
              && robotSeen()[0] == 0,
          "R08_OpenArchive refuses a file that is no report archive and returns");
    openArchive(NULL);
    check(lastError() != NULL, "R08_OpenArchive refuses no file name");

    dbSync(0, 0, settings);
    check(lastError() == NULL, "a later DBSyncXE succeeds again");

    libExit();
    check(lastError() == NULL, "LibExit");
    libExit();
    check(lastError() == NULL, "LibExit a second time does nothing");

    dbSync(0, 0, settings);
    check(lastError() != NULL, "calls after LibExit are refused");

    dlclose(module);
    return failures ? 1 : 0;
}
