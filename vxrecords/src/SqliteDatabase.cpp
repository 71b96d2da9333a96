#include "SqliteDatabase.h"

#include "vxrecords/HistoryException.h"

#include <utility>

namespace vxrecords {

SqliteStatement::SqliteStatement(sqlite3 *database, std::string_view sql) : m_database(database)
{
    if (sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK) {
        throw HistoryException(std::string("cannot prepare a history statement: ") + sqlite3_errmsg(database));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_database(std::exchange(other.m_database, nullptr)), m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_database = std::exchange(other.m_database, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

void SqliteStatement::run()
{
    step();
    reset();
}

int SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        const std::string text = sqlite3_errmsg(m_database);
        sqlite3_reset(m_statement);
        throw HistoryException("history statement failed: " + text);
    }
    return result;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path &file, bool readOnly) : m_file(file)
{
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(file.c_str(), &m_database, flags, nullptr) != SQLITE_OK) {
        const std::string text = m_database ? sqlite3_errmsg(m_database) : "out of memory";
        sqlite3_close(m_database);
        m_database = nullptr;
        throw HistoryException("cannot open " + file.string() + ": " + text);
    }
    // A day file is read as data, never as code: whoever can write the folder could plant a
    // file whose "samples" is a view that never ends, or a trigger that rewrites what the
    // recorder inserts. Views and triggers are refused, and the schema may not call functions
    // with side effects or be rewritten.
    sqlite3_db_config(m_database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(m_database, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // Another process reading or writing waits a little, never long: a locked day is a gap.
    sqlite3_busy_timeout(m_database, 200);
    sqlite3_extended_result_codes(m_database, 1);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(m_database);
}

void SqliteDatabase::execute(std::string_view sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_database, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_database);
        sqlite3_free(message);
        throw HistoryException(m_file.string() + ": " + text);
    }
}

std::string SqliteDatabase::error() const
{
    return sqlite3_errmsg(m_database);
}

} // namespace vxrecords
