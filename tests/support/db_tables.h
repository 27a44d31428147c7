// A database file's contents as text, to tell which tables a run changed.
#pragma once

#include <map>
#include <string>

// Every table of the database file `file` (opened read-write, so that the
// log of the last run is read as it stands): its rows' columns as bytes,
// each followed by 0x1f, by table name. Empty when the file cannot be opened.
std::map<std::string, std::string> db_tables_of(const std::string &file);
