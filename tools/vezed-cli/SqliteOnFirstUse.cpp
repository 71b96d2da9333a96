// The SQLite functions the program's libraries call (vxrecords' history store), defined in the
// program itself: each opens libsqlite3 at its first call and forwards to the library's own,
// so only the history commands map it (as CryptoOnFirstUse.cpp does for libcrypto).
#include "LibraryOnFirstUse.h"

#include <sqlite3.h>

#include <cstdarg>

namespace {

vezedcli::LibraryOnFirstUse &sqlite()
{
    // SQLite 3's binary interface, unchanged since 2004.
    static vezedcli::LibraryOnFirstUse library("libsqlite3.so.0");
    return library;
}

} // namespace

#define VEZED_SQLITE_CALL(name, ...) vezedcli::callOnFirstUse<&name>(sqlite(), #name __VA_OPT__(, ) __VA_ARGS__)

int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value)
{
    return VEZED_SQLITE_CALL(sqlite3_bind_int64, statement, index, value);
}

int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int length, void (*release)(void *))
{
    return VEZED_SQLITE_CALL(sqlite3_bind_text, statement, index, text, length, release);
}

int sqlite3_busy_timeout(sqlite3 *database, int milliseconds)
{
    return VEZED_SQLITE_CALL(sqlite3_busy_timeout, database, milliseconds);
}

int sqlite3_clear_bindings(sqlite3_stmt *statement)
{
    return VEZED_SQLITE_CALL(sqlite3_clear_bindings, statement);
}

int sqlite3_close(sqlite3 *database)
{
    return VEZED_SQLITE_CALL(sqlite3_close, database);
}

int sqlite3_close_v2(sqlite3 *database)
{
    return VEZED_SQLITE_CALL(sqlite3_close_v2, database);
}

double sqlite3_column_double(sqlite3_stmt *statement, int column)
{
    return VEZED_SQLITE_CALL(sqlite3_column_double, statement, column);
}

int sqlite3_column_int(sqlite3_stmt *statement, int column)
{
    return VEZED_SQLITE_CALL(sqlite3_column_int, statement, column);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *statement, int column)
{
    return VEZED_SQLITE_CALL(sqlite3_column_int64, statement, column);
}

const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int column)
{
    return VEZED_SQLITE_CALL(sqlite3_column_text, statement, column);
}

int sqlite3_column_type(sqlite3_stmt *statement, int column)
{
    return VEZED_SQLITE_CALL(sqlite3_column_type, statement, column);
}

// Only the switches (SQLITE_DBCONFIG_ENABLE_FKEY and after) are passed on, which all take an
// int and an int* (where the new state goes, or null): the arguments of a variadic call can
// be forwarded only when their types are known.
int sqlite3_db_config(sqlite3 *database, int option, ...)
{
    if (option < SQLITE_DBCONFIG_ENABLE_FKEY || option > SQLITE_DBCONFIG_MAX) {
        return SQLITE_MISUSE;
    }
    va_list arguments;
    va_start(arguments, option);
    const int value = va_arg(arguments, int);
    int *const state = va_arg(arguments, int *);
    va_end(arguments);
    return VEZED_SQLITE_CALL(sqlite3_db_config, database, option, value, state);
}

const char *sqlite3_errmsg(sqlite3 *database)
{
    return VEZED_SQLITE_CALL(sqlite3_errmsg, database);
}

int sqlite3_exec(sqlite3 *database, const char *sql, int (*callback)(void *, int, char **, char **), void *context,
                 char **error)
{
    return VEZED_SQLITE_CALL(sqlite3_exec, database, sql, callback, context, error);
}

int sqlite3_extended_result_codes(sqlite3 *database, int on)
{
    return VEZED_SQLITE_CALL(sqlite3_extended_result_codes, database, on);
}

int sqlite3_finalize(sqlite3_stmt *statement)
{
    return VEZED_SQLITE_CALL(sqlite3_finalize, statement);
}

void sqlite3_free(void *memory)
{
    VEZED_SQLITE_CALL(sqlite3_free, memory);
}

int sqlite3_open_v2(const char *fileName, sqlite3 **database, int flags, const char *fileSystem)
{
    return VEZED_SQLITE_CALL(sqlite3_open_v2, fileName, database, flags, fileSystem);
}

int sqlite3_prepare_v3(sqlite3 *database, const char *sql, int length, unsigned int flags, sqlite3_stmt **statement,
                       const char **rest)
{
    return VEZED_SQLITE_CALL(sqlite3_prepare_v3, database, sql, length, flags, statement, rest);
}

int sqlite3_reset(sqlite3_stmt *statement)
{
    return VEZED_SQLITE_CALL(sqlite3_reset, statement);
}

int sqlite3_step(sqlite3_stmt *statement)
{
    return VEZED_SQLITE_CALL(sqlite3_step, statement);
}
