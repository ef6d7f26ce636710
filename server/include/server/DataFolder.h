#pragma once

#include <filesystem>

namespace brindova::server {

// The server's data folder, as `init` makes it: only its owner may enter it.
//   results.sqlite   the database (with its -wal and -shm files beside it while in use)
//   result.key       the key that signs the codes, as `brindova-code new-key` writes it
struct DataFolder {
    std::filesystem::path path;

    std::filesystem::path database() const { return path / "results.sqlite"; }
    std::filesystem::path keyFile() const { return path / "result.key"; }
};

} // namespace brindova::server
