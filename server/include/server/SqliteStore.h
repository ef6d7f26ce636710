#pragma once

#include "server/Store.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brindova::server {

namespace sqlite {
class Connection;
}

// The store in one SQLite file, in WAL mode with synchronous=FULL: a committed transaction is on
// disk when the call returns. One connection writes, behind a lock; the submissions' lookups read
// on a second one, and an export on a connection of its own, beside the writer. Results arriving together are committed together
// (group commit): each caller still returns only once its row is on disk, but one flush to the
// disk serves them all, so the disk's flushes per second no longer bound the results per second.
class SqliteStore final : public Store {
public:
    struct Options {
        // The database's largest size in pages (0: SQLite's own limit): lets a test fill it up.
        long long maxPages = 0;
    };

    explicit SqliteStore(std::string path) : SqliteStore(std::move(path), Options{}) {}
    SqliteStore(std::string path, Options options);
    ~SqliteStore() override;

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
    void backup(const std::string& path) override;

private:
    // A result waiting for the next group commit, and what its caller is told.
    struct PendingResult {
        const ResultRecord* result;
        ResultRecord stored;
        std::exception_ptr fault;
        bool done = false;
    };
    void commitGroup(const std::vector<PendingResult*>& group);

    // Removed rows are overwritten in the file and the log is emptied into it, so that what was
    // erased is gone from the disk, not merely unlinked.
    void purgeRemovedPages();

    std::string m_path;
    std::mutex m_writing;
    std::unique_ptr<sqlite::Connection> m_connection;
    // The submissions' lookups read on a connection of their own: in WAL they need not wait
    // behind the writer, which holds m_writing through each group commit's sync to disk.
    std::mutex m_reading;
    std::unique_ptr<sqlite::Connection> m_reader;

    std::mutex m_pendingLock;
    std::condition_variable m_groupDone;
    std::vector<PendingResult*> m_pending;
    bool m_committing = false;
};

} // namespace brindova::server
