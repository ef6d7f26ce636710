#pragma once

#include "server/Store.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brindova::server {

namespace pg {
class Connection;
}

// The store in a PostgreSQL database, shared by any number of server processes: every rule that
// spans requests (a link's runs, the one result per session, the opening counts) is decided by the
// database inside one transaction, with the link's row locked while its runs are counted. A
// transaction the database gives up for another's sake (a serialization failure, a deadlock) runs
// again. The schema is made or brought up to date once, by whichever process comes first, under an
// advisory lock. Each thread of the process borrows a connection of its own from a small pool.
//
// `conninfo` is what libpq reads (a postgresql:// URL or key=value words); it is never printed, as
// it may hold a password (a password file, PGPASSFILE, or peer authentication keeps it out).
class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string conninfo);
    ~PostgresStore() override;

    void setCollectorTokenHash(const TokenHash& hash) override;
    std::optional<TokenHash> collectorTokenHash() override;
    void addCollectorLogin(const TokenHash& cookie, std::int64_t endsAtMs) override;
    bool collectorLoginValid(const TokenHash& cookie, std::int64_t nowMs) override;
    void removeCollectorLogin(const TokenHash& cookie) override;
    void createStudy(const StudySettings& study, const std::vector<TokenHash>& links) override;
    bool deleteStudy(const std::string& name) override;
    std::int64_t eraseParticipant(const std::string& participant) override;
    std::vector<StudySummary> studies() override;
    OpenedSession openSession(const TokenHash& link, const NewSession& session, const std::string& address,
                              const OpeningLimits& limits) override;
    std::optional<SessionRecord> findSession(const std::string& id) override;
    std::optional<ResultRecord> findResult(const std::string& sessionId) override;
    ResultRecord storeResultOnce(const ResultRecord& result) override;
    ReportFiling fileClockReport(const std::string& sessionId, const ClockReportRecord& report,
                                 const ReportLimits& limits) override;
    std::vector<ClockReportRecord> clockReports(const std::string& sessionId) override;
    bool exportStudy(const std::string& name, const std::function<bool(ExportRow&)>& sink) override;
    // PostgreSQL's copy is pg_dump's: throws StoreError saying so.
    void backup(const std::string& path) override;

    // The schema's version this server makes and knows.
    static int schemaVersion();

private:
    class Lease;
    std::unique_ptr<pg::Connection> borrow();
    void giveBack(std::unique_ptr<pg::Connection> connection);
    // Runs `work` in one transaction begun with `begin`, again while the database asks for it.
    template <class Work>
    auto transact(const char* begin, Work&& work);
    // Reclaims the space of removed rows, so that what was erased leaves the tables' files too.
    void vacuum();

    std::string m_conninfo;
    std::mutex m_pooling;
    std::vector<std::unique_ptr<pg::Connection>> m_idle;
};

} // namespace brindova::server
