// The study's table carries what came from outside (participant ids) safely: no control character
// reaches the collector's terminal, no cell becomes a spreadsheet formula, the JSON stays valid.
#include "server/SqliteStore.h"
#include "server/StudyExport.h"
#include "testsupport/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace brindova::server {
namespace {

TEST(StudyExportTest, ParticipantIdsFromOutsideAreWrittenInTheirDisplayForm)
{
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
    brindova::test::ScratchFolder folder("results-export");
    SqliteStore store((folder / "results.sqlite").string());
    const std::string link = newToken();
    store.createStudy({"study", 0, ""}, {hashToken(link)});
    for (const Case& c : cases) {
        const NewSession session{newSessionId(), 1, 1765000000000, {c.pid, "", "", ""}};
        store.openSession(hashToken(link), session, "a", {1000, 1000});
        ResultRecord result;
        result.sessionId = session.id;
        result.receivedAtMs = 1765000000000;
        result.verdict = "refused";
        result.reason = "early-tick";
        store.storeResultOnce(result);
    }
    std::string csv, json;
    StudyExport(store, StudyExport::Format::Csv).write("study", [&](std::string_view chunk) { return csv += chunk, true; });
    StudyExport(store, StudyExport::Format::Json).write("study", [&](std::string_view chunk) { return json += chunk, true; });
    const nlohmann::json rows = nlohmann::json::parse(json);
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NE(csv.find(";\"study\";1;" + cases[i].csvCell + ";\"\";\"\";\"\";"), std::string::npos) << csv;
        EXPECT_EQ(rows[i]["pid"], cases[i].jsonValue);
        EXPECT_EQ(rows[i]["received_utc"], "2025-12-06T05:46:40.000Z");
    }
    EXPECT_EQ(csv.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace brindova::server
