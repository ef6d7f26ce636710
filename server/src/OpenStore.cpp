#include "server/OpenStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace brindova::server {

bool namesPostgres(const std::string& database)
{
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Store> openStore(const DataFolder& data, const std::string& database)
{
    if (database.empty())
        return std::make_unique<SqliteStore>(data.database().string());
    if (namesPostgres(database))
        return std::make_unique<PostgresStore>(database);
    // The text itself is not repeated: it may hold a password.
    throw StoreError("--database takes a postgresql:// address");
}

} // namespace brindova::server
