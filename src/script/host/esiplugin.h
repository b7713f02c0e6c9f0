/* The C interface of eSI plug-in modules: shared objects named `*.esi` in the program folder
 * that add routines to the script API.
 *
 * A module exports, with C linkage:
 *   const char *eSIName(void);     the module's full name (zero-terminated)
 *   const char *eSIExports(void);  delimited list text (comma separator, items with blanks in
 *                                  double quotes) of pairs: exported symbol, script declaration.
 *                                  At most 32768 bytes are read.
 * and every symbol named in eSIExports as a KivoEsiFunction. Example exports text:
 *   AddTwo,"function AddTwo(a, b: Integer): Integer"
 *
 * Calls: the host fills `args` with the script's arguments in declaration order (integers,
 * booleans and characters as Int, Double/Single as Float, strings as String with their byte
 * length; var parameters are passed by value and not written back) and calls the function on
 * the user-interface thread. The function returns KIVO_ESI_OK and may set a result with
 * set_int / set_float / set_string (the host copies the bytes at once), or returns any other
 * value after optionally calling set_error: the host then writes a console line with the text
 * and hands the script an empty result; the script and the client go on. Text pointers the host
 * hands in are valid only during the call. A function must not let a C++ exception escape: the
 * host catches what escapes anyway and treats it as an error, but only modules built with
 * unwind information can be caught safely.
 *
 * This header is plain C so modules can be written in C or C++. */
#ifndef KIVO_SCRIPT_HOST_ESIPLUGIN_H
#define KIVO_SCRIPT_HOST_ESIPLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KIVO_ESI_OK 0
#define KIVO_ESI_FAILED 1

typedef enum KivoEsiKind {
    KIVO_ESI_EMPTY = 0,
    KIVO_ESI_INT = 1,
    KIVO_ESI_FLOAT = 2,
    KIVO_ESI_STRING = 3
} KivoEsiKind;

typedef struct KivoEsiValue
{
    int kind;      /* a KivoEsiKind */
    int64_t i;     /* KIVO_ESI_INT */
    double d;      /* KIVO_ESI_FLOAT */
    const char *s; /* KIVO_ESI_STRING: the bytes (also zero-terminated) */
    size_t len;    /* KIVO_ESI_STRING: byte count without the terminator */
} KivoEsiValue;

typedef struct KivoEsiCall KivoEsiCall;
struct KivoEsiCall
{
    const KivoEsiValue *args;
    int argc;
    void (*set_int)(KivoEsiCall *call, int64_t value);
    void (*set_float)(KivoEsiCall *call, double value);
    void (*set_string)(KivoEsiCall *call, const char *bytes, size_t len);
    void (*set_error)(KivoEsiCall *call, const char *message);
    void *host; /* the host's; modules leave it alone */
};

typedef int (*KivoEsiFunction)(KivoEsiCall *call);
typedef const char *(*KivoEsiNameFunction)(void);
typedef const char *(*KivoEsiExportsFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
