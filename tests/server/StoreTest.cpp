// The store's promises, which every store (SQLite, PostgreSQL) must keep alike: runs counted per
// link, one result per session, removal for good, nothing half-written when full.
#include "SqliteConnection.h"
#include "TestDatabase.h"
#include "server/Clock.h"
#include "server/SqliteStore.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace brindova::server {
namespace {

// Every test gets a scratch folder and the test database, so the same tests run against SQLite and
// PostgreSQL. Each makeStore call opens a further Store on the same database, so stores opened in
// one test share their rows.
class StoreTest : public ::testing::Test {
protected:
    std::unique_ptr<Store> makeStore(SqliteStore::Options options = {})
    {
        return m_database.open(m_folder.path(), options);
    }

    // Every call gives a new session id and seed, so sessions never collide.
    NewSession session(ParticipantIds ids = {}) { return {newSessionId(), newSeed(), 1000, std::move(ids)}; }

    // A verified result in which only the code varies, so that tests can tell the writers apart by
    // code.
    ResultRecord result(const std::string& sessionId, const std::string& code)
    {
        ResultRecord result;
        result.sessionId = sessionId;
        result.receivedAtMs = 2000;
        result.verdict = "verified";
        result.resultText = "p: 3 5";
        result.code = code;
        result.log = "{}";
        return result;
    }

    brindova::test::ScratchFolder m_folder{"results-store"};
    test::TestDatabase m_database;
    // The first limit is the link's and the second the address's, as the {5, 3} test shows; both
    // are high enough that only the limit tests meet them.
    const OpeningLimits generous{1000, 1000};
};

// Servers started at the same moment on a new database: one makes the schema, the others find it.
TEST_F(StoreTest, StoresOpenedAtOnceOnANewDatabaseMakeItsSchemaOnce)
{
    // Six stores open at once on one new database, as six servers starting together would.
    std::vector<std::unique_ptr<Store>> stores(6);
    std::vector<std::string> faults(stores.size());
    std::vector<std::thread> starting;
    for (std::size_t i = 0; i < stores.size(); ++i)
        starting.emplace_back([&, i] {
            try {
                stores[i] = makeStore();
            } catch (const std::exception& error) {
                // An exception cannot leave a thread without ending the process, so each thread
                // keeps its own fault and the main thread checks them.
                faults[i] = error.what();
            }
        });
    for (auto& thread : starting)
        thread.join();
    // An empty string means that store opened without a fault.
    for (const std::string& fault : faults)
        EXPECT_EQ(fault, "");
    const std::string link = newToken();
    ASSERT_TRUE(stores[0]);
    // The study is made through the first store, and its one run is used up through the last
    // store.
    stores[0]->createStudy({"study", 1, ""}, {hashToken(link)});
    ASSERT_TRUE(stores.back());
    EXPECT_EQ(stores.back()->openSession(hashToken(link), session(), "a", generous).outcome, Opening::Opened);
    // A third store sees the run as taken, which shows that all of them work on one database and
    // one schema.
    EXPECT_EQ(stores[1]->openSession(hashToken(link), session(), "a", generous).outcome, Opening::LinkUsedUp);
}

TEST_F(StoreTest, LinkOpensAsManySessionsAsItsRunsAndAnOpenLinkAnyNumber)
{
    const auto store = makeStore();
    const std::string single = newToken(), triple = newToken(), open = newToken();
    store->createStudy({"single", 1, ""}, {hashToken(single)});
    store->createStudy({"triple", 3, ""}, {hashToken(triple)});
    // Zero runs per link puts no limit on how many sessions the link may open.
    store->createStudy({"open", 0, ""}, {hashToken(open)});

    EXPECT_EQ(store->openSession(hashToken(single), session(), "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(single), session(), "a", generous).outcome, Opening::LinkUsedUp);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(store->openSession(hashToken(triple), session(), "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(triple), session(), "a", generous).outcome, Opening::LinkUsedUp);
    for (int run = 0; run < 50; ++run)
        ASSERT_EQ(store->openSession(hashToken(open), session(), "a", generous).outcome, Opening::Opened);
    // The hash of a token no study holds.
    EXPECT_EQ(store->openSession(hashToken(newToken()), session(), "a", generous).outcome, Opening::UnknownLink);
}

TEST_F(StoreTest, OpeningsAreLimitedPerAddressAndPerLinkEachMinute)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"open", 0, ""}, {hashToken(link)});
    // The link allows five openings a minute and each address three.
    const OpeningLimits limits{5, 3};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.1", limits).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(link), session(), "10.0.0.1", limits).outcome, Opening::TooManyFromAddress);
    // Another address may still open, until the link's own limit.
    ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.2", limits).outcome, Opening::Opened);
    ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.3", limits).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(link), session(), "10.0.0.4", limits).outcome, Opening::TooManyForLink);
}

// Two stores on one database, as two server processes have: the openings from one address are
// counted together, however the attempts interleave.
TEST_F(StoreTest, TwoStoresOnOneDatabaseCountOpeningsTogether)
{
    const auto first = makeStore(), second = makeStore();
    const std::string link = newToken();
    first->createStudy({"open", 0, ""}, {hashToken(link)});
    // The link's limit of 1000 is never reached, so only the address's limit of 10 can refuse an
    // opening.
    const OpeningLimits limits{1000, 10};
    std::atomic<int> opened = 0, refused = 0;
    // Whole minutes since the epoch, so the check below can tell whether a minute boundary passed
    // during the run.
    const std::int64_t minuteBefore = systemTimeMs() / 60000;
    std::vector<std::thread> openers;
    for (int i = 0; i < 8; ++i)
        openers.emplace_back([&, i] {
            // Odd-numbered threads use the first store and even-numbered threads the second, four
            // threads on each.
            Store& store = i % 2 ? *first : *second;
            for (int attempt = 0; attempt < 5; ++attempt) {
                const Opening outcome = store.openSession(hashToken(link), session(), "10.0.0.9", limits).outcome;
                if (outcome == Opening::Opened)
                    ++opened;
                else if (outcome == Opening::TooManyFromAddress)
                    ++refused;
            }
        });
    for (auto& opener : openers)
        opener.join();
    // Eight threads make five attempts each, and every one of the 40 either opens or is refused
    // for the address.
    EXPECT_EQ(opened + refused, 40);
    // The count starts afresh each minute: across a minute's turn, two minutes' worth may open.
    if (systemTimeMs() / 60000 == minuteBefore)
        EXPECT_EQ(opened, 10);
    else
        EXPECT_LE(opened, 20);
}

TEST_F(StoreTest, ASessionKeepsItsFirstResultWhateverComesAfter)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"study", 0, ""}, {hashToken(link)});
    const NewSession opened = session();
    ASSERT_EQ(store->openSession(hashToken(link), opened, "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->findSession(opened.id)->seed, opened.seed);

    // Many writers at once, each with its own code: one wins, and every writer is told which.
    std::vector<std::thread> writers;
    std::vector<std::string> told(8);
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] { told[i] = store->storeResultOnce(result(opened.id, "CODE" + std::to_string(i))).code; });
    for (auto& writer : writers)
        writer.join();
    // Every writer must have been told the code that was actually stored, whichever writer won.
    const std::string stored = store->findResult(opened.id)->code;
    for (const std::string& code : told)
        EXPECT_EQ(code, stored);
    int rows = 0;
    // The comma expression counts the row and then returns true, which asks for the next row.
    store->exportStudy("study", [&](const ExportRow&) { return ++rows, true; });
    EXPECT_EQ(rows, 1);
    // A result for a session that does not exist is refused with a StoreError and is not stored.
    EXPECT_THROW(store->storeResultOnce(result("no-such-session", "X")), StoreError);
}

// The clock reports a page makes during play: kept once under their number, exactly as sent, in
// the order they came; a flood from one session and reports after its result are refused.
TEST_F(StoreTest, ClockReportsAreKeptOnceEachWithinTheirLimits)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"study", 0, ""}, {hashToken(link)});
    const NewSession opened = session();
    ASSERT_EQ(store->openSession(hashToken(link), opened, "a", generous).outcome, Opening::Opened);
    // A digest of 64 characters, reused for every report.
    const std::string digest(64, 'a');
    // Under these limits a fourth distinct report number is TooMany, and report 1, arriving 400 ms
    // after report 0, is TooSoon.
    const ReportLimits limits{3, 1000};
    // A time the page's clock may well give, which only its shortest exact text keeps.
    const double time = 5'012.345678901234;
    EXPECT_EQ(store->fileClockReport(opened.id, {0, 10'000, time, 120, digest}, limits), ReportFiling::Filed);
    // A repeat of number 0 answers Filed but does not replace the first copy, which kept[0] still
    // shows with arrival 10000 and 120 events.
    EXPECT_EQ(store->fileClockReport(opened.id, {0, 10'500, 9'999, 999, digest}, limits), ReportFiling::Filed);
    EXPECT_EQ(store->fileClockReport(opened.id, {1, 10'400, 5'400, 130, digest}, limits), ReportFiling::TooSoon);
    EXPECT_EQ(store->fileClockReport(opened.id, {1, 15'000, 10'000, 240, digest}, limits), ReportFiling::Filed);
    EXPECT_EQ(store->fileClockReport(opened.id, {2, 20'000, 15'000, 360, digest}, limits), ReportFiling::Filed);
    EXPECT_EQ(store->fileClockReport(opened.id, {3, 25'000, 20'000, 480, digest}, limits), ReportFiling::TooMany);
    EXPECT_EQ(store->fileClockReport("no-such-session", {0, 10'000, 1, 1, digest}, limits), ReportFiling::UnknownSession);

    const std::vector<ClockReportRecord> kept = store->clockReports(opened.id);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].number, 0);
    EXPECT_EQ(kept[0].arrivedAtMs, 10'000);
    // Exact equality checks that the stored double came back with every digit.
    EXPECT_EQ(kept[0].logMs, time);
    EXPECT_EQ(kept[0].events, 120);
    EXPECT_EQ(kept[0].digest, digest);
    EXPECT_EQ(kept[2].number, 2);

    store->storeResultOnce(result(opened.id, "C"));
    const NewSession other = session();
    ASSERT_EQ(store->openSession(hashToken(link), other, "a", generous).outcome, Opening::Opened);
    // Once a session holds a result, its reports are Closed even with default limits.
    EXPECT_EQ(store->fileClockReport(opened.id, {5, 90'000, 80'000, 900, digest}, {}), ReportFiling::Closed);
    // Another session on the same link may still report.
    EXPECT_EQ(store->fileClockReport(other.id, {0, 90'000, 80'000, 900, digest}, {}), ReportFiling::Filed);
    // The reports go with their session.
    EXPECT_TRUE(store->deleteStudy("study"));
    // Deleting the study also removed that session's clock reports.
    EXPECT_TRUE(store->clockReports(opened.id).empty());
}

// A database a server of the first schema made (no clock reports) is brought up to date by the
// next server that opens it, its rows kept.
TEST_F(StoreTest, ADatabaseOfTheFirstSchemaGainsTheClockReports)
{
    const std::string link = newToken();
    const NewSession opened = session();
    {
        const auto store = makeStore();
        store->createStudy({"study", 0, ""}, {hashToken(link)});
        ASSERT_EQ(store->openSession(hashToken(link), opened, "a", generous).outcome, Opening::Opened);
    }
    // To make a first-schema database, the reports table is dropped and the schema is marked as
    // version 1, in PostgreSQL's schema_version table or in SQLite's user_version.
    if (test::TestDatabase::onPostgres()) {
        m_database.execute("DROP TABLE clock_reports; DELETE FROM schema_version WHERE version > 1");
    } else {
        sqlite::Connection db(DataFolder{m_folder.path()}.database().string(), false);
        db.exec("DROP TABLE clock_reports; PRAGMA user_version=1");
    }
    // Opening the store again must bring the schema up to date without losing the session made
    // earlier.
    const auto store = makeStore();
    EXPECT_EQ(store->findSession(opened.id)->seed, opened.seed);
    EXPECT_EQ(store->fileClockReport(opened.id, {0, 10'000, 5'000, 10, std::string(64, 'b')}, {}), ReportFiling::Filed);
    EXPECT_EQ(store->clockReports(opened.id).size(), 1u);
}

TEST_F(StoreTest, AnExportStoppedEarlyLeavesTheStoreAsItWas)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"study", 0, ""}, {hashToken(link)});
    for (int i = 0; i < 200; ++i) {
        const NewSession opened = session();
        store->openSession(hashToken(link), opened, "a", generous);
        store->storeResultOnce(result(opened.id, "C" + std::to_string(i)));
    }
    // The reader goes away after three rows, again and again; the store goes on serving.
    for (int reader = 0; reader < 5; ++reader) {
        int taken = 0;
        // The callback returns false on the third row, so exactly three rows are read; the export
        // still answers true because the study exists.
        EXPECT_TRUE(store->exportStudy("study", [&](const ExportRow&) { return ++taken < 3; }));
        EXPECT_EQ(taken, 3);
        const NewSession opened = session();
        ASSERT_EQ(store->openSession(hashToken(link), opened, "a", generous).outcome, Opening::Opened);
        // The store still opens sessions and takes results after each export that was left early.
        EXPECT_EQ(store->storeResultOnce(result(opened.id, "AFTER")).code, "AFTER");
    }
    std::vector<std::string> codes;
    store->exportStudy("study", [&](const ExportRow& row) { return codes.push_back(row.result.code), true; });
    // 200 earlier results and 5 written after the exports make 205, read back in the order they
    // were written.
    ASSERT_EQ(codes.size(), 205u);
    EXPECT_EQ(codes[0], "C0");
    EXPECT_EQ(codes[199], "C199");
    EXPECT_EQ(codes[204], "AFTER");
}

TEST_F(StoreTest, ErasingAParticipantOrAStudyRemovesTheirRowsOnly)
{
    const auto store = makeStore();
    const std::string link = newToken(), other = newToken();
    store->createStudy({"study", 0, ""}, {hashToken(link)});
    store->createStudy({"other", 0, ""}, {hashToken(other)});
    const NewSession alice = session({"", "alice-prolific", "", ""}), bob = session({"bob", "", "", ""});
    const NewSession carol = session({"carol", "", "", ""});
    store->openSession(hashToken(link), alice, "a", generous);
    store->openSession(hashToken(link), bob, "a", generous);
    store->openSession(hashToken(other), carol, "a", generous);
    for (const NewSession* s : {&alice, &bob, &carol})
        store->storeResultOnce(result(s->id, "C"));

    // The participant is found by the id held in the second field, and one session is erased.
    EXPECT_EQ(store->eraseParticipant("alice-prolific"), 1);
    EXPECT_FALSE(store->findSession(alice.id));
    EXPECT_FALSE(store->findResult(alice.id));
    EXPECT_TRUE(store->findResult(bob.id));

    EXPECT_TRUE(store->deleteStudy("study"));
    // A second delete of the same study finds nothing to delete.
    EXPECT_FALSE(store->deleteStudy("study"));
    EXPECT_FALSE(store->findResult(bob.id));
    EXPECT_TRUE(store->findResult(carol.id));
    // Exporting a study that no longer exists answers false.
    EXPECT_FALSE(store->exportStudy("study", [](const ExportRow&) { return true; }));
    // The erased rows are gone from the database itself, not merely unlinked.
    const std::string contents = m_database.contents(m_folder.path());
    EXPECT_EQ(contents.find("alice-prolific"), std::string::npos);
    EXPECT_NE(contents.find("carol"), std::string::npos);
}

TEST_F(StoreTest, AFullDatabaseRefusesWithStoreFullAndKeepsWhatItHad)
{
    const std::string link = newToken();
    {
        // The study is made with default options first, so that only the store reopened below
        // works under the page limit.
        const auto store = makeStore();
        store->createStudy({"study", 0, ""}, {hashToken(link)});
    }
    // Just enough pages for the schema and a few rows: a log of a megabyte cannot fit.
    const auto store = makeStore({40});
    const NewSession opened = session();
    ASSERT_EQ(store->openSession(hashToken(link), opened, "a", generous).outcome, Opening::Opened);
    ResultRecord big = result(opened.id, "C");
    big.log = std::string(1 << 20, 'x');
    EXPECT_THROW(store->storeResultOnce(big), StoreFull);
    // The failed write leaves no result behind.
    EXPECT_FALSE(store->findResult(opened.id));
    // What fits still goes in, once.
    EXPECT_EQ(store->storeResultOnce(result(opened.id, "SMALL")).code, "SMALL");
}

TEST_F(StoreTest, ABackupTakenWhileWritingHoldsEveryRowCommittedBeforeIt)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"study", 0, ""}, {hashToken(link)});
    for (int i = 0; i < 20; ++i) {
        const NewSession opened = session();
        store->openSession(hashToken(link), opened, "a", generous);
        store->storeResultOnce(result(opened.id, "C" + std::to_string(i)));
    }
    if (test::TestDatabase::onPostgres()) {
        // PostgreSQL's copy is pg_dump's, and the store says so in place of making one.
        try {
            // The copy is asked for only so that the store's refusal and its message can be
            // checked.
            store->backup((m_folder / "copy").string());
            ADD_FAILURE() << "a PostgreSQL store made a backup of its own";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find("pg_dump"), std::string::npos);
        }
        return;
    }
    std::atomic<bool> writing = true;
    // The writer keeps adding sessions and results for the whole time the backup runs.
    std::thread writer([&] {
        while (writing) {
            const NewSession opened = session();
            store->openSession(hashToken(link), opened, "a", generous);
            store->storeResultOnce(result(opened.id, "LATER"));
        }
    });
    store->backup((m_folder / "copy.sqlite").string());
    writing = false;
    writer.join();
    // The copy is opened as a store of its own, so its rows are read through the same export.
    SqliteStore copy((m_folder / "copy.sqlite").string());
    int rows = 0;
    copy.exportStudy("study", [&](const ExportRow& row) {
        // The first 20 rows must be the results committed before the backup, in order; rows
        // written during it may or may not follow.
        if (rows < 20) {
            EXPECT_EQ(row.result.code, "C" + std::to_string(rows));
        }
        return ++rows, true;
    });
    EXPECT_GE(rows, 20);
}

} // namespace
} // namespace brindova::server
