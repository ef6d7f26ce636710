#pragma once

#include "server/DataFolder.h"
#include "server/Store.h"

#include <memory>
#include <string>

namespace brindova::server {

// The store a command works on: SQLite in the data folder, or the PostgreSQL database `database`
// names (postgresql://… or postgres://…). Empty: SQLite. Throws StoreError for anything else.
std::unique_ptr<Store> openStore(const DataFolder& data, const std::string& database);

bool namesPostgres(const std::string& database);

} // namespace brindova::server
