// The study's table carries what came from outside (participant ids) safely: no control character
// reaches the collector's terminal, no cell becomes a spreadsheet formula, the JSON stays valid.
// A long table comes whole and in order, and stops being read when its reader goes away or the
// store fails.
#include "server/SqliteStore.h"
#include "server/StudyExport.h"
#include "testsupport/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace brindova::server {
namespace {

// A study of `rows` refused results, made as the store reads them, counting the rows it handed
// out; it fails at row `failAt` when told to.
class ManyRowsStore final : public Store {
public:
    // With the default failAt of -1, no row index ever matches, so the store never throws.
    explicit ManyRowsStore(int rows, int failAt = -1) : m_rows(rows), m_failAt(failAt) {}

    // Only "study" exists: any other name returns false, which write passes on (checked at the end
    // of the first test). When the sink returns false the loop stops, but the call still returns
    // true.
    bool exportStudy(const std::string& name, const std::function<bool(ExportRow&)>& sink) override
    {
        if (name != "study")
            return false;
        for (int i = 0; i < m_rows; ++i) {
            // The throw comes before the row is built or counted. With failAt 3000, rows 0 to 2999
            // reach the sink and then StoreError escapes.
            if (i == m_failAt)
                throw StoreError("the disk went away");
            ExportRow row;
            row.link = 1;
            row.participant.pid = "p" + std::to_string(i);
            row.result.sessionId = "s" + std::to_string(i);
            row.result.receivedAtMs = 1765000000000;
            row.result.verdict = "refused";
            row.result.reason = "early-tick";
            // Counted before the sink sees the row, so a row the sink turns down is still counted.
            ++handedOut;
            if (!sink(row))
                break;
        }
        return true;
    }

    // Read by the test after a write, to show how far the export read from the store.
    std::atomic<int> handedOut = 0;

    void setCollectorTokenHash(const TokenHash&) override { unused(); }
    std::optional<TokenHash> collectorTokenHash() override { unused(); }
    void addCollectorLogin(const TokenHash&, std::int64_t) override { unused(); }
    bool collectorLoginValid(const TokenHash&, std::int64_t) override { unused(); }
    void removeCollectorLogin(const TokenHash&) override { unused(); }
    void createStudy(const StudySettings&, const std::vector<TokenHash>&) override { unused(); }
    bool deleteStudy(const std::string&) override { unused(); }
    std::int64_t eraseParticipant(const std::string&) override { unused(); }
    std::vector<StudySummary> studies() override { unused(); }
    OpenedSession openSession(const TokenHash&, const NewSession&, const std::string&, const OpeningLimits&) override
    {
        unused();
    }
    std::optional<SessionRecord> findSession(const std::string&) override { unused(); }
    std::optional<ResultRecord> findResult(const std::string&) override { unused(); }
    ResultRecord storeResultOnce(const ResultRecord&) override { unused(); }
    ReportFiling fileClockReport(const std::string&, const ClockReportRecord&, const ReportLimits&) override
    {
        unused();
    }
    std::vector<ClockReportRecord> clockReports(const std::string&) override { unused(); }
    void backup(const std::string&) override { unused(); }

private:
    // Every other Store method ends here, so an export that called anything but exportStudy would
    // fail the test with logic_error. [[noreturn]] lets the overrides that return a value end
    // without a return.
    [[noreturn]] static void unused() { throw std::logic_error("not part of an export"); }
    int m_rows;
    int m_failAt;
};

TEST(StudyExportTest, ALongTableComesWholeAndInOrder)
{
    ManyRowsStore store(5000);
    for (const auto format : {StudyExport::Format::Csv, StudyExport::Format::Json}) {
        std::string text;
        int chunks = 0;
        EXPECT_TRUE(StudyExport(store, format).write("study", [&](std::string_view chunk) {
            // The comma expression appends the chunk, counts it, and returns true, so the export
            // never stops early.
            return text += chunk, ++chunks, true;
        }));
        // More than one chunk shows the table is written in pieces as it is read, not built whole
        // first.
        EXPECT_GT(chunks, 1);
        if (format == StudyExport::Format::Json) {
            const nlohmann::json rows = nlohmann::json::parse(text);
            ASSERT_EQ(rows.size(), 5000u);
            for (std::size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i]["line"], i + 1) << i;
            EXPECT_EQ(rows[4999]["pid"], "p4999");
        } else {
            std::size_t lines = 0, at = 0;
            // `at` is where the current line starts and `end` is its newline. `lines` counts the
            // finished lines, so a final line with no newline is not counted.
            for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
                if (lines > 0) {
                    ASSERT_TRUE(text.compare(at, std::to_string(lines).size() + 1, std::to_string(lines) + ";") == 0)
                        << text.substr(at, 40);
                }
            }
            EXPECT_EQ(lines, 5001u); // the header and every row
        }
    }
    // The store does not know "another", so write must return false rather than write an empty
    // table.
    EXPECT_FALSE(StudyExport(store, StudyExport::Format::Csv).write("another", [](std::string_view) { return true; }));
}

TEST(StudyExportTest, AReaderThatGoesAwayStopsTheReadingAndAFailingStoreFailsTheExport)
{
    ManyRowsStore large(1'000'000);
    int chunks = 0;
    // The sink returns true for the first chunk (1 < 2) and false for the second (2 < 2 is false).
    // So the export must stop after exactly two chunks and still report success.
    EXPECT_TRUE(StudyExport(large, StudyExport::Format::Csv).write("study", [&](std::string_view) { return ++chunks < 2; }));
    EXPECT_EQ(chunks, 2);
    // Stopped a few batches past what was written, not at the table's end.
    EXPECT_LT(large.handedOut, 100'000);

    // The store fails at row 3000, partway through. The StoreError must come out of write rather
    // than be turned into a false result or a shortened table.
    ManyRowsStore failing(5000, 3000);
    EXPECT_THROW(StudyExport(failing, StudyExport::Format::Json).write("study", [](std::string_view) { return true; }),
                 StoreError);
}

TEST(StudyExportTest, ParticipantIdsFromOutsideAreWrittenInTheirDisplayForm)
{
    // `csvCell` is the whole quoted CSV cell, and `jsonValue` is the pid after the JSON is parsed.
    // Escapes such as \x1B are therefore literal text in the exported value, not JSON escapes.
    struct Case {
        const char* what;
        std::string pid;
        std::string csvCell;
        std::string jsonValue;
    };
    const std::vector<Case> cases = {
        {"a plain id", "5f3a9c", "\"5f3a9c\"", "5f3a9c"},
        {"a terminal escape", "a\x1b[31mred", "\"a\\x1B[31mred\"", "a\\x1B[31mred"},
        {"a formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"", "=HYPERLINK(\"x\")"},
        {"a formula after a separator", "x;=1+1", "\"x;'=1+1\"", "x;=1+1"},
        {"a comma and a line end", "a,b\nc", "\"a,b\\x0Ac\"", "a,b\\x0Ac"},
        {"a backslash", "a\\b", "\"a\\\\b\"", "a\\\\b"},
        {"Cyrillic", "Иван", "\"Иван\"", "Иван"},
    };
    // A real SqliteStore is used, so the cases go through the stored rows and the real export
    // rather than rows made in memory.
    brindova::test::ScratchFolder folder("results-export");
    SqliteStore store((folder / "results.sqlite").string());
    const std::string link = newToken();
    store.createStudy({"study", 0, ""}, {hashToken(link)});
    for (const Case& c : cases) {
        // The pid is the first of four participant fields and the other three are empty. That is
        // why each expected CSV cell is followed by three "" cells.
        const NewSession session{newSessionId(), 1, 1765000000000, {c.pid, "", "", ""}};
        store.openSession(hashToken(link), session, "a", {1000, 1000});
        ResultRecord result;
        result.sessionId = session.id;
        result.receivedAtMs = 1765000000000;
        result.verdict = "refused";
        result.reason = "early-tick";
        // One stored result per session gives one exported row per case. The JSON check below
        // expects those rows in the same order as the cases.
        store.storeResultOnce(result);
    }
    std::string csv, json;
    StudyExport(store, StudyExport::Format::Csv).write("study", [&](std::string_view chunk) { return csv += chunk, true; });
    StudyExport(store, StudyExport::Format::Json).write("study", [&](std::string_view chunk) { return json += chunk, true; });
    const nlohmann::json rows = nlohmann::json::parse(json);
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The cell is searched between the study name, link number 1 and the three empty fields,
        // so its quotes and the cells around it are checked too, not only its text.
        EXPECT_NE(csv.find(";\"study\";1;" + cases[i].csvCell + ";\"\";\"\";\"\";"), std::string::npos) << csv;
        EXPECT_EQ(rows[i]["pid"], cases[i].jsonValue);
        EXPECT_EQ(rows[i]["received_utc"], "2025-12-06T05:46:40.000Z");
    }
    // No raw escape byte appears anywhere in the CSV, header and other cells included.
    EXPECT_EQ(csv.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace brindova::server
