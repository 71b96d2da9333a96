#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vxrecords {

// One SQLite statement, finalised with its owner.
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }
    // Runs a statement that returns no rows, then resets it; throws HistoryException on failure.
    void run();
    // SQLITE_ROW or SQLITE_DONE; throws HistoryException on anything else.
    int step();
    void reset();

private:
    sqlite3 *m_database = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// An open SQLite database file, closed with its owner.
class SqliteDatabase {
public:
    // Throws HistoryException when the file cannot be opened as a database.
    SqliteDatabase(const std::filesystem::path &file, bool readOnly);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    sqlite3 *get() const { return m_database; }
    void execute(std::string_view sql);
    std::string error() const;

private:
    sqlite3 *m_database = nullptr;
    std::filesystem::path m_file;
};

} // namespace vxrecords
