/* A host built against the installed module, linked to it (no dlopen).
   usage: link_host EXPECTED_VERSION */
#include <r08/r08.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s EXPECTED_VERSION\n", argv[0]);
        return 2;
    }
    int failures = 0;
    if (strcmp(R08_Version(), argv[1]) != 0) {
        printf("FAILED: R08_Version() is %s, expected %s\n", R08_Version(), argv[1]);
        ++failures;
    }
    /* A settings text without a server: the call fails, says why and returns. */
    DBSyncXE(0, 0, "USER NAME=NOBODY\r\n");
    if (R08_LastError() == NULL) {
        printf("FAILED: DBSyncXE without a server name left no error\n");
        ++failures;
    }
    LibExit();
    printf("%s %s\n", failures ? "FAILED" : "ok", R08_Version());
    return failures ? 1 : 0;
}
