#pragma once

namespace vxrecords {

// One day file. `samples` keeps every recorded change in the order recorded (its rowid), so a
// clock set back never reorders them; `minutes` holds the roll-ups of whole minutes.
inline constexpr const char *HISTORY_SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS names(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL);
CREATE TABLE IF NOT EXISTS samples(
  seq INTEGER PRIMARY KEY, name_id INTEGER NOT NULL, ms INTEGER NOT NULL, value REAL, quality INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS samples_by_name ON samples(name_id, seq);
CREATE TABLE IF NOT EXISTS minutes(
  name_id INTEGER NOT NULL, minute INTEGER NOT NULL, min REAL NOT NULL, max REAL NOT NULL, sum REAL NOT NULL,
  last REAL NOT NULL, count INTEGER NOT NULL, PRIMARY KEY(name_id, minute)) WITHOUT ROWID;
)sql";

} // namespace vxrecords
