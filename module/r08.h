/* Entry points of the R08 report module, for host programs (C and C++). */
#ifndef R08_MODULE_H
#define R08_MODULE_H

#include <stdint.h>

#if defined(_WIN32)
#  define R08_CALL __stdcall
#  if defined(R08_BUILDING_MODULE)
#    define R08_EXPORT __declspec(dllexport)
#  else
#    define R08_EXPORT __declspec(dllimport)
#  endif
#else
#  define R08_CALL
#  define R08_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Configures and opens the database connection from a settings text
   ("SERVER NAME=...", "USER NAME=...", "PASSWORD=...", "DEFAULT COMPANY=...",
   one per line; UTF-8, also on Windows). The first two arguments are not read. */
R08_EXPORT void R08_CALL DBSyncXE(int32_t reserved1, int32_t reserved2, const char* settings);

/* Makes the given company current on the connection. */
R08_EXPORT void R08_CALL SetEmpresa(double codigo_empresa);

/* Opens the request window of report R08, version 6 or 8; modal when the flag
   is not 0. The first argument is not read. */
R08_EXPORT void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(int32_t reserved, uint8_t modal);
R08_EXPORT void R08_CALL Ex_F_RMapeamentoCamaraResfriamentoV8(int32_t reserved, uint8_t modal);

/* Releases the module's objects; call before unloading the module. */
R08_EXPORT void R08_CALL LibExit(void);

/* The message of the last entry point call that failed (UTF-8), or NULL when
   the last call succeeded. Valid until the next call into the module. */
R08_EXPORT const char* R08_CALL R08_LastError(void);

/* The module's version, "MAJOR.MINOR.PATCH" (UTF-8, static storage). Callable
   at any time: it starts nothing and leaves R08_LastError as it was. */
R08_EXPORT const char* R08_CALL R08_Version(void);

/* Shows a report saved as an archive (a *.r08 file, written by the preview
   window or by "r08 export --archive"; its name in UTF-8) in the preview
   window, modally; needs no database connection. A file that cannot be read
   as an archive shows the error box and leaves its message for R08_LastError.
   Since 1.1.0. */
R08_EXPORT void R08_CALL R08_OpenArchive(const char* fileName);

typedef void (R08_CALL *R08_DBSyncXE_fn)(int32_t, int32_t, const char*);
typedef void (R08_CALL *R08_SetEmpresa_fn)(double);
typedef void (R08_CALL *R08_ShowReport_fn)(int32_t, uint8_t);
typedef void (R08_CALL *R08_LibExit_fn)(void);
typedef const char* (R08_CALL *R08_LastError_fn)(void);
typedef const char* (R08_CALL *R08_Version_fn)(void);
typedef void (R08_CALL *R08_OpenArchive_fn)(const char*);

#ifdef __cplusplus
}
#endif

#endif
