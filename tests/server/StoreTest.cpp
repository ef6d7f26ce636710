// The store's promises, which every store (SQLite now, PostgreSQL later) must keep alike: runs
// counted per link, one result per session, removal for good, nothing half-written when full.
#include "server/SqliteStore.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace brindova::server {
namespace {

class StoreTest : public ::testing::Test {
protected:
    std::unique_ptr<Store> makeStore(SqliteStore::Options options = {})
    {
        return std::make_unique<SqliteStore>((m_folder / "results.sqlite").string(), options);
    }

    NewSession session(ParticipantIds ids = {}) { return {newSessionId(), newSeed(), 1000, std::move(ids)}; }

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
    const OpeningLimits generous{1000, 1000};
};

TEST_F(StoreTest, LinkOpensAsManySessionsAsItsRunsAndAnOpenLinkAnyNumber)
{
    const auto store = makeStore();
    const std::string single = newToken(), triple = newToken(), open = newToken();
    store->createStudy({"single", 1, ""}, {hashToken(single)});
    store->createStudy({"triple", 3, ""}, {hashToken(triple)});
    store->createStudy({"open", 0, ""}, {hashToken(open)});

    EXPECT_EQ(store->openSession(hashToken(single), session(), "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(single), session(), "a", generous).outcome, Opening::LinkUsedUp);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(store->openSession(hashToken(triple), session(), "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(triple), session(), "a", generous).outcome, Opening::LinkUsedUp);
    for (int run = 0; run < 50; ++run)
        ASSERT_EQ(store->openSession(hashToken(open), session(), "a", generous).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(newToken()), session(), "a", generous).outcome, Opening::UnknownLink);
}

TEST_F(StoreTest, OpeningsAreLimitedPerAddressAndPerLinkEachMinute)
{
    const auto store = makeStore();
    const std::string link = newToken();
    store->createStudy({"open", 0, ""}, {hashToken(link)});
    const OpeningLimits limits{5, 3};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.1", limits).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(link), session(), "10.0.0.1", limits).outcome, Opening::TooManyFromAddress);
    // Another address may still open, until the link's own limit.
    ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.2", limits).outcome, Opening::Opened);
    ASSERT_EQ(store->openSession(hashToken(link), session(), "10.0.0.3", limits).outcome, Opening::Opened);
    EXPECT_EQ(store->openSession(hashToken(link), session(), "10.0.0.4", limits).outcome, Opening::TooManyForLink);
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
    const std::string stored = store->findResult(opened.id)->code;
    for (const std::string& code : told)
        EXPECT_EQ(code, stored);
    int rows = 0;
    store->exportStudy("study", [&](const ExportRow&) { return ++rows, true; });
    EXPECT_EQ(rows, 1);
    EXPECT_THROW(store->storeResultOnce(result("no-such-session", "X")), StoreError);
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

    EXPECT_EQ(store->eraseParticipant("alice-prolific"), 1);
    EXPECT_FALSE(store->findSession(alice.id));
    EXPECT_FALSE(store->findResult(alice.id));
    EXPECT_TRUE(store->findResult(bob.id));

    EXPECT_TRUE(store->deleteStudy("study"));
    EXPECT_FALSE(store->deleteStudy("study"));
    EXPECT_FALSE(store->findResult(bob.id));
    EXPECT_TRUE(store->findResult(carol.id));
    EXPECT_FALSE(store->exportStudy("study", [](const ExportRow&) { return true; }));
    // The erased rows are gone from the file itself, not merely unlinked.
    EXPECT_EQ(m_folder.read("results.sqlite").find("alice-prolific"), std::string::npos);
}

TEST_F(StoreTest, AFullDatabaseRefusesWithStoreFullAndKeepsWhatItHad)
{
    const std::string link = newToken();
    {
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
    std::atomic<bool> writing = true;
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
    SqliteStore copy((m_folder / "copy.sqlite").string());
    int rows = 0;
    copy.exportStudy("study", [&](const ExportRow& row) {
        if (rows < 20) {
            EXPECT_EQ(row.result.code, "C" + std::to_string(rows));
        }
        return ++rows, true;
    });
    EXPECT_GE(rows, 20);
}

} // namespace
} // namespace brindova::server
