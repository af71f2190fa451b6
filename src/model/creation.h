#pragma once
// Making a person's readings database: table BLOOD with its thirteen text
// fields and the non-unique index Readings on (Bdate, Btime).
#include "reading.h"

#include <QString>

namespace dao {
class Database;
class TableDef;
} // namespace dao

namespace tellora {

inline constexpr const char* DatabaseLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The readings' table, and the index every walk of it goes by.
inline constexpr const char* ReadingsTableName = "BLOOD";
inline constexpr const char* ReadingsIndexName = "Readings";

// Adds the index Readings to a readings table's definition: primary, not
// unique, on (Bdate, Btime).
void AddReadingsIndex(dao::TableDef& td);

// Creates the readings database `fileName` (a bare name in the current
// folder), whole or not at all. Throws dao::Error, saying why, when the
// engine or the file system refuses; nothing is left under the name then.
void CreateReadingsDatabase(const QString& fileName);

// True when the database holds BLOOD with all thirteen fields and the index
// Readings: the layout this program opens.
bool HasCurrentLayout(dao::Database& db);

} // namespace tellora
