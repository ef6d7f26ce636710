#pragma once

#include "server/Secrets.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brindova::server {

// The store's faults. A fault leaves nothing half-written: every operation is one transaction.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The disk (or the database's own limit) is full: try again later; the server answers 503.
class StoreFull : public StoreError {
public:
    using StoreError::StoreError;
};

struct StudySettings {
    std::string name;
    int runsPerLink = 1; // 0: an open link, as many runs as anyone likes
    std::string completionUrl;
};

// The ids a study's platform puts in the link's query, kept with the session as they came.
struct ParticipantIds {
    std::string pid;
    std::string prolificPid; // PROLIFIC_PID
    std::string studyId;     // STUDY_ID
    std::string sessionId;   // SESSION_ID
};

struct NewSession {
    std::string id;
    std::uint64_t seed = 0;
    std::int64_t openedAtMs = 0; // Unix time, the server's clock
    ParticipantIds participant;
};

// How many sessions may open in one minute, counted in the store so that every server process on
// one database counts together.
struct OpeningLimits {
    int perLink = 600;
    int perAddress = 30;
};

enum class Opening { Opened, UnknownLink, LinkUsedUp, TooManyForLink, TooManyFromAddress };

struct OpenedSession {
    Opening outcome = Opening::UnknownLink;
    std::string completionUrl; // the study's, when opened
};

struct SessionRecord {
    std::string id;
    std::uint64_t seed = 0;
    std::int64_t openedAtMs = 0;
    std::string completionUrl;
};

// A clock report a page made during play (the log's clock, its events so far and their digest),
// with the number the page gave it and when it arrived on the server's clock.
struct ClockReportRecord {
    std::int64_t number = 0;
    std::int64_t arrivedAtMs = 0;
    double logMs = 0;
    std::int64_t events = 0;
    std::string digest; // 64 lowercase hex digits
};

// How many clock reports a session may file, and how often: a page reports every few seconds of a
// game of a few minutes; a flood from one session is refused.
struct ReportLimits {
    std::int64_t perSession = 240;
    std::int64_t spacingMs = 1000;
};

enum class ReportFiling {
    Filed,          // stored, or stored before under its number
    UnknownSession,
    Closed,         // the session has its result: the report comes too late to count
    TooMany,
    TooSoon,
};

// One row per session: the log's verdict as it was given, and the code when it was verified.
struct ResultRecord {
    std::string sessionId;
    std::int64_t receivedAtMs = 0;
    std::optional<int> offsetMinutes; // the player's UTC offset, as the page told it
    std::string verdict;              // "verified" or "refused"
    std::string reason;               // the refusal's machine name; empty when verified
    std::vector<std::string> flags;   // what a human could still have done, kept with the row
    std::string resultText;           // the replay's, when verified
    std::string code;                 // signed with the server's key, when verified
    std::string log;                  // the log as it arrived (JSON); an export leaves it out
};

struct StudySummary {
    std::string name;
    int runsPerLink = 1;
    std::int64_t links = 0;
    std::int64_t sessions = 0;
    std::int64_t verified = 0;
    std::int64_t refused = 0;
};

// A row of a study's export: the result with what the study knows of its session.
struct ExportRow {
    std::string study;
    std::int64_t link = 0; // the link's number within its study, from 1
    ParticipantIds participant;
    ResultRecord result; // without its log
};

// Everything the server keeps. Each operation is one transaction, decided by the database alone
// (run limits, the one result per session, the opening counts), so that several server processes
// may share one database. SQLite now; a PostgreSQL store implements the same.
class Store {
public:
    virtual ~Store() = default;

    virtual void setCollectorTokenHash(const TokenHash& hash) = 0;
    virtual std::optional<TokenHash> collectorTokenHash() = 0;
    // The collector's logins to the view, by the hash of their cookie; a login past its end is
    // none, and is removed.
    virtual void addCollectorLogin(const TokenHash& cookie, std::int64_t endsAtMs) = 0;
    virtual bool collectorLoginValid(const TokenHash& cookie, std::int64_t nowMs) = 0;
    virtual void removeCollectorLogin(const TokenHash& cookie) = 0;

    // Throws StoreError when a study of that name exists.
    virtual void createStudy(const StudySettings& study, const std::vector<TokenHash>& links) = 0;
    // Removes the study, its links, sessions and results; false when there is none.
    virtual bool deleteStudy(const std::string& name) = 0;
    // Removes every session (and its result) whose participant ids name `participant`; the count.
    virtual std::int64_t eraseParticipant(const std::string& participant) = 0;
    virtual std::vector<StudySummary> studies() = 0;

    // Opens a session on the link if it has runs left and neither the link nor the address has
    // opened too many this minute: the run is counted and the session stored together.
    virtual OpenedSession openSession(const TokenHash& link, const NewSession& session, const std::string& address,
                                      const OpeningLimits& limits) = 0;
    virtual std::optional<SessionRecord> findSession(const std::string& id) = 0;

    virtual std::optional<ResultRecord> findResult(const std::string& sessionId) = 0;
    // Stores the result unless its session has one already; returns the session's one result,
    // this one or the one stored before. Committed to disk when it returns.
    virtual ResultRecord storeResultOnce(const ResultRecord& result) = 0;

    // Files a clock report for its session, once under its number (a repeat is Filed and changes
    // nothing), unless the session has its result or has filed too many or too often.
    virtual ReportFiling fileClockReport(const std::string& sessionId, const ClockReportRecord& report,
                                         const ReportLimits& limits) = 0;
    // The session's clock reports in the order they arrived.
    virtual std::vector<ClockReportRecord> clockReports(const std::string& sessionId) = 0;

    // Hands the study's rows to `sink` in the order they arrived, reading as it goes; false when
    // there is no such study. The sink returns false to stop; it may move the row's texts away,
    // as each row is read afresh.
    virtual bool exportStudy(const std::string& name, const std::function<bool(ExportRow&)>& sink) = 0;

    // Copies the whole database into a new file while others go on using it.
    virtual void backup(const std::string& path) = 0;
};

} // namespace brindova::server
