// brindova-results as a collector's scripts run it: each command as a process, the server on
// 127.0.0.1 and a port the system picks.
#include "Programs.h"
#include "server/DataFolder.h"
#include "server/LogAcceptor.h"
#include "server/ReplayJudge.h"
#include "server/SqliteStore.h"
#include "testsupport/ScratchFolder.h"

#include "replay/GameLogJson.h"
#include "replay/HeadlessPlayer.h"
#include "resultcoder/GameResult.h"
#include "resultcoder/Key.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace brindova::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The path of the brindova-results executable, supplied by the build as a macro.
const std::string program = BRINDOVA_RESULTS_PROGRAM;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    // Splitting on newlines leaves no empty entry for a final newline: "a\nb\n" gives {"a", "b"},
    // and empty text gives an empty vector.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The cells of one line of the export's CSV: `;` between cells, a quoted cell's doubled quotes one.
std::vector<std::string> cells(std::string_view line)
{
    // The byte-order mark is removed so that the first header cell compares equal to "line".
    if (line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    // Starting with one empty cell means an empty line yields {""} and a trailing ';' adds an
    // empty last cell. For example, a;"b""c";d gives {"a", "b\"c", "d"}.
    std::vector<std::string> result(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes, a doubled quote becomes a single one and the index skips the second.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            result.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            result.emplace_back();
        else
            result.back() += c;
    }
    return result;
}

// A server run as the collector runs it, on a port the system picks.
class Served {
public:
    // Starts "serve" on port 0 so the system picks a free port, then waits up to 30 s for the
    // printed line that names it.
    Served(const std::filesystem::path& folder, const DataFolder& data, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {program, "serve", "--data", data.path.string(), "--listen", "127.0.0.1:0",
                                         "--page", (folder / "no-page").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        m_program = std::make_unique<Program>(folder, "serve", args);
        const std::regex serving(R"(serving on http://127\.0\.0\.1:(\d+)/)");
        std::smatch match;
        EXPECT_TRUE(brindova::test::eventually(
            "the server's first line",
            [&] {
                const std::string out = m_program->out();
                if (!std::regex_search(out, match, serving))
                    return false;
                // The port stays 0 if that line never appears, in which case the EXPECT above has
                // already failed.
                port = std::stoi(match[1]);
                return true;
            },
            30s));
    }

    // Rewrites a link printed for 127.0.0.1:8080 to this server's port.
    std::string link(const std::string& printed) const
    {
        return std::regex_replace(printed, std::regex(":8080/"), ":" + std::to_string(port) + "/");
    }

    // SIGKILL gives the server no chance to finish anything, unlike the SIGTERM of stop.
    void kill() { m_program->kill(SIGKILL); }
    void stop() { m_program->kill(SIGTERM); }

    int port = 0;

private:
    std::unique_ptr<Program> m_program;
};

// Each test runs in its own scratch folder, whose "data" subfolder is set up by init before the
// test body runs.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Ran init = run(m_folder.path(), {program, "init", "--data", data.path.string()});
        ASSERT_EQ(init.status, 0) << init.err;
        // init's output is kept because it prints the collector token only once.
        initOut = init.out;
    }

    std::vector<std::string> study(const std::string& name, std::vector<std::string> options = {})
    {
        std::vector<std::string> args = {program, "study", "create", "--data", data.path.string(), name};
        args.insert(args.end(), options.begin(), options.end());
        const Ran created = run(m_folder.path(), args);
        EXPECT_EQ(created.status, 0) << created.err;
        // study create prints one link per line, so the result holds one entry per link.
        return lines(created.out);
    }

    // Exports as CSV, or as JSON when asked; returning the whole run lets callers check the exit
    // status of a failed export.
    Ran exported(const std::string& study, bool json = false)
    {
        std::vector<std::string> args = {program, "export", "--data", data.path.string(), "--study", study};
        if (json)
            args.push_back("--json");
        return run(m_folder.path(), args);
    }

    // The scratch folder is declared before data because data is built from it, and members
    // initialize in declaration order.
    brindova::test::ScratchFolder m_folder{"results-commands"};
    DataFolder data{m_folder / "data"};
    std::string initOut;
};

TEST_F(CommandsTest, InitMakesAPrivateFolderWithTheKeyAndShowsTheTokenOnce)
{
    struct stat folder {}, key {};
    ASSERT_EQ(::stat(data.path.c_str(), &folder), 0);
    ASSERT_EQ(::stat(data.keyFile().c_str(), &key), 0);
    // Only the owner may read or enter the data folder, and only the owner may read or write the
    // key file.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_NO_THROW(resultcoder::readKeyFile(data.keyFile().string()));

    const std::vector<std::string> out = lines(initOut);
    ASSERT_EQ(out.size(), 2u);
    const std::string token = out[1];
    // The second line of init's output is the token: 44 characters drawn from letters, digits, '_'
    // and '-'.
    EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{44}")));
    // Only the token's hash is kept: the database never holds the token itself.
    {
        SqliteStore store(data.database().string());
        EXPECT_TRUE(sameHash(*store.collectorTokenHash(), hashToken(token)));
    }
    // The raw database bytes are searched as well, so the token cannot sit anywhere in the file.
    EXPECT_EQ(m_folder.read("data/results.sqlite").find(token), std::string::npos);

    const Ran again = run(m_folder.path(), {program, "init", "--data", data.path.string()});
    // A second init on the same folder fails with status 1 and prints nothing, which is why the
    // token is seen only once.
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.empty());
}

TEST_F(CommandsTest, StudyCreatePrintsOneLinkALineAndRefusesWhatItCannotDo)
{
    const auto links = study("pilot", {"--links", "3", "--runs-per-link", "2"});
    ASSERT_EQ(links.size(), 3u);
    for (const std::string& link : links)
        EXPECT_TRUE(std::regex_match(link, std::regex(R"(http://127\.0\.0\.1:8080/play/[A-Za-z0-9_-]{44})"))) << link;
    // Three distinct entries in the set means the three links are all different.
    EXPECT_EQ(std::set<std::string>(links.begin(), links.end()).size(), 3u);
    // With --base-url, the printed links use that base instead of the local default.
    const auto behindProxy = study("public", {"--base-url", "https://games.example.org/"});
    ASSERT_EQ(behindProxy.size(), 1u);
    EXPECT_TRUE(behindProxy[0].starts_with("https://games.example.org/play/"));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    // Runtime refusals such as a taken name or an unknown study exit with 1; bad usage such as a
    // negative run count, zero links, a missing data folder or an unknown command exits with 2.
    const std::vector<Case> cases = {
        {"a name taken", {"study", "create", "--data", data.path.string(), "pilot"}, 1},
        {"negative runs", {"study", "create", "--data", data.path.string(), "x", "--runs-per-link", "-1"}, 2},
        {"no links", {"study", "create", "--data", data.path.string(), "x", "--links", "0"}, 2},
        {"no data folder", {"study", "create", "--data", (m_folder / "none").string(), "x"}, 2},
        {"an unknown study's export", {"export", "--data", data.path.string(), "--study", "none"}, 1},
        {"an unknown command", {"frobnicate"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), program);
        const Ran ran = run(m_folder.path(), args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        // No refusal prints anything on standard output.
        EXPECT_TRUE(ran.out.empty());
    }
}

TEST_F(CommandsTest, PlayGoesThroughSingleRunAndOpenLinksAndExportShowsEveryAttempt)
{
    const auto single = study("single", {"--runs-per-link", "1"});
    const auto open = study("open", {"--runs-per-link", "0"});
    Served server(m_folder.path(), data);

    // Sent at once, the logs arrive long before their games could have ended: stored, refused.
    const Ran once = run(m_folder.path(), {program, "play", server.link(single[0]), "--games", "2", "--send-after", "0"});
    EXPECT_EQ(once.status, 1);
    const auto onceLines = lines(once.out);
    ASSERT_EQ(onceLines.size(), 2u) << once.out << once.err;
    EXPECT_EQ(std::count_if(onceLines.begin(), onceLines.end(),
                            [](const std::string& l) { return l.ends_with("- refused arrived-too-soon"); }),
              1);
    EXPECT_EQ(std::count_if(onceLines.begin(), onceLines.end(),
                            [](const std::string& l) {
                                return l.find("По этой ссылке уже сыграли") != std::string::npos;
                            }),
              1);

    // The pid "p%2017" is URL-decoded, so the export shows it as "p 17".
    const Ran many = run(m_folder.path(), {program, "play", server.link(open[0]) + "?pid=p%2017&STUDY_ID=s9", "--games",
                                           "4", "--send-after", "0"});
    EXPECT_EQ(lines(many.out).size(), 4u) << many.out << many.err;

    const Ran table = exported("open");
    ASSERT_EQ(table.status, 0) << table.err;
    const auto rows = lines(table.out);
    // The export has five rows: the header plus one for each of the four games.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].starts_with("\xEF\xBB\xBF")) << "a spreadsheet reads the Cyrillic by the byte-order mark";
    EXPECT_EQ(cells(rows[0]),
              (std::vector<std::string>{"line", "code", "status", "score", "round", "date (UTC)", "duplicate-of", "text",
                                        "reason", "study", "link", "pid", "PROLIFIC_PID", "STUDY_ID", "SESSION_ID",
                                        "session", "received (UTC)", "received (player)", "verdict", "refusal", "flags"}));
    std::set<std::string> sessions;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto row = cells(rows[i]);
        // Columns used below: 9 study, 11 pid, 13 STUDY_ID, 15 session, 16 received (UTC), 18
        // verdict, 19 refusal.
        ASSERT_EQ(row.size(), 21u) << rows[i];
        EXPECT_EQ(row[0], std::to_string(i));
        EXPECT_EQ(row[9], "open");
        EXPECT_EQ(row[11], "p 17");
        EXPECT_EQ(row[13], "s9");
        sessions.insert(row[15]);
        EXPECT_TRUE(std::regex_match(row[16], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << row[16];
        EXPECT_EQ(row[18], "refused");
        EXPECT_EQ(row[19], "arrived-too-soon");
    }
    // Four distinct sessions means each game opened its own session.
    EXPECT_EQ(sessions.size(), 4u);
    const json asJson = json::parse(exported("open", true).out);
    ASSERT_EQ(asJson.size(), 4u);
    EXPECT_EQ(asJson[0]["pid"], "p 17");
    EXPECT_EQ(asJson[0]["refusal"], "arrived-too-soon");
    // A refused result has no code, so the JSON holds null.
    EXPECT_TRUE(asJson[0]["code"].is_null());
}

TEST_F(CommandsTest, AVerifiedResultsCodeDecodesWithTheServersKeyToTheReplaysResult)
{
    const auto links = study("verified", {"--runs-per-link", "0"});
    // The link's token is everything after its last '/'.
    const std::string token = links[0].substr(links[0].rfind('/') + 1);
    const replay::GameLog log = replay::playHeadlessGame(0x5eed, 7);
    ASSERT_TRUE(log.result);
    {
        // A genuine game, its session opened as long before the log's arrival as the game lasted.
        SqliteStore store(data.database().string());
        const std::int64_t now = systemTimeMs();
        // The session's start is backdated by the game's length plus 2000 ms, so the log does not
        // arrive too soon, unlike the logs of the play command.
        const NewSession session{newSessionId(), 0x5eed, now - static_cast<std::int64_t>(log.lengthMilliseconds()) - 2000,
                                 {"pid-1", "", "", ""}};
        ASSERT_EQ(store.openSession(hashToken(token), session, "127.0.0.1", {}).outcome, Opening::Opened);
        const ReplayJudge judge;
        // The acceptor signs with the data folder's key file and reads the real clock.
        LogAcceptor acceptor(store, judge, resultcoder::readKeyFile(data.keyFile().string()), systemTimeMs);
        const auto answer = acceptor.accept({session.id, replay::gameLogJson(log), 60});
        ASSERT_EQ(answer.result.verdict, "verified") << answer.result.reason;
    }
    const auto rows = lines(exported("verified").out);
    ASSERT_EQ(rows.size(), 2u);
    const auto row = cells(rows[1]);
    const std::string code = row[1];
    EXPECT_EQ(row[2], "signed");
    EXPECT_EQ(row[18], "verified");
    // Column 17 is the time of receipt as the player's side reported it.
    EXPECT_TRUE(row[17].ends_with("+01:00")) << rows[1];

    // The collector's own tool, given the server's key file, reads the same row from the code.
    const Ran decoded = run(m_folder.path(), {BRINDOVA_CODE_PROGRAM, "decode", code},
                            {"BRINDOVA_RESULT_KEY_FILE=" + data.keyFile().string()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const auto decodedRow = cells(lines(decoded.out).at(1));
    // Column 0 is skipped because it numbers the lines of each output separately.
    for (std::size_t column = 1; column < decodedRow.size(); ++column)
        EXPECT_EQ(decodedRow[column], row[column]) << "column " << column;
    const auto claimed = resultcoder::parseGameResult(log.result->text);
    ASSERT_TRUE(claimed);
    // The score and round columns match what the replayed log's result text claims.
    EXPECT_EQ(row[3], std::to_string(claimed->score));
    EXPECT_EQ(row[4], std::to_string(claimed->round));
    // Without the key it is a signed code that cannot be checked.
    const Ran keyless = run(m_folder.path(), {BRINDOVA_CODE_PROGRAM, "decode", code});
    EXPECT_NE(keyless.out.find("unverifiable"), std::string::npos);
}

TEST_F(CommandsTest, BackupWhileServingThenEraseAndDeleteRemoveRowsForGood)
{
    const auto links = study("study", {"--runs-per-link", "0"});
    Served server(m_folder.path(), data);
    // Alice plays two games and Bob plays one, so the study has three rows.
    run(m_folder.path(), {program, "play", server.link(links[0]) + "?PROLIFIC_PID=alice", "--games", "2", "--send-after", "0"});
    run(m_folder.path(), {program, "play", server.link(links[0]) + "?PROLIFIC_PID=bob", "--games", "1", "--send-after", "0"});

    const std::string copy = (m_folder / "copy.sqlite").string();
    ASSERT_EQ(run(m_folder.path(), {program, "backup", "--data", data.path.string(), copy}).status, 0);
    // Backing up onto a path that already exists fails with status 1.
    EXPECT_EQ(run(m_folder.path(), {program, "backup", "--data", data.path.string(), copy}).status, 1);
    {
        SqliteStore backup(copy);
        int rows = 0;
        // The comma expression counts the row and then returns true so the export continues.
        backup.exportStudy("study", [&](const ExportRow&) { return ++rows, true; });
        EXPECT_EQ(rows, 3);
    }

    const Ran erased = run(m_folder.path(), {program, "erase", "--data", data.path.string(), "--participant", "alice"});
    EXPECT_EQ(erased.status, 0);
    // Erasing Alice removes her two sessions, leaving the header and Bob's single row.
    EXPECT_EQ(erased.out, "erased 2 sessions with their results\n");
    const std::string table = exported("study").out;
    EXPECT_EQ(lines(table).size(), 2u);
    EXPECT_EQ(table.find("alice"), std::string::npos);
    EXPECT_NE(table.find("bob"), std::string::npos);

    EXPECT_EQ(run(m_folder.path(), {program, "study", "delete", "--data", data.path.string(), "study"}).status, 0);
    EXPECT_EQ(exported("study").status, 1);
    // Deleting the study also removes Bob's name from the database file's raw bytes.
    EXPECT_EQ(m_folder.read("data/results.sqlite").find("bob"), std::string::npos);
}

// Submissions from several players at once while the server is killed outright, again and again:
// every submission the server acknowledged is there after each restart, once.
TEST_F(CommandsTest, KilledUnderAStreamOfSubmissionsNoAcknowledgedResultIsLostOrDoubled)
{
    const auto links = study("stream", {"--runs-per-link", "0"});
    const std::string token = links[0].substr(links[0].rfind('/') + 1);
    std::set<std::string> acknowledged;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The rate limits are raised so that four looping players are never throttled.
        Served server(m_folder.path(), data, {"--sessions-per-minute", "100000", "--link-sessions-per-minute", "100000"});
        std::mutex guard;
        std::atomic<int> acknowledgedThisRound = 0;
        std::atomic<bool> sending = true;
        std::vector<std::thread> players;
        for (int player = 0; player < 4; ++player)
            players.emplace_back([&] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_read_timeout(10);
                while (sending) {
                    const auto opened = client.Post("/api/sessions", json{{"link", token}}.dump(), "application/json");
                    if (!opened || opened->status != 200)
                        return;
                    const std::string session = json::parse(opened->body)["session"];
                    // The log is not a real game: only whether the server acknowledged the
                    // submission is counted, not its verdict.
                    const json submission = {{"session", session}, {"log", {{"not", "a game"}}}};
                    // The same submission sent twice, as a page retries when an answer is lost.
                    for (int attempt = 0; attempt < 2; ++attempt) {
                        const auto sent = client.Post("/api/results", submission.dump(), "application/json");
                        if (!sent)
                            return;
                        if (sent->status == 200) {
                            std::lock_guard lock(guard);
                            // The set records a session once even when both attempts are
                            // acknowledged, whereas the round's counter goes up for each attempt.
                            acknowledged.insert(session);
                            ++acknowledgedThisRound;
                        }
                    }
                }
            });
        ASSERT_TRUE(brindova::test::eventually("submissions acknowledged", [&] { return acknowledgedThisRound >= 40; }, 60s));
        // Killing the server before clearing the flag means players are usually cut off
        // mid-request, not between requests.
        server.kill();
        sending = false;
        for (auto& player : players)
            player.join();
    }
    // A restarted server on the same data folder must start from what the killed servers left
    // behind.
    Served restarted(m_folder.path(), data);
    std::map<std::string, int> stored;
    const auto rows = lines(exported("stream").out);
    for (std::size_t i = 1; i < rows.size(); ++i)
        ++stored[cells(rows[i]).at(15)];
    for (const std::string& session : acknowledged)
        EXPECT_EQ(stored[session], 1) << session;
    for (const auto& [session, count] : stored)
        EXPECT_EQ(count, 1) << session;
    // Each round waits for at least 40 acknowledgements and each session gets at most 2, so every
    // round adds at least 20 sessions, and three rounds add at least 60.
    EXPECT_GE(acknowledged.size(), 60u);
}

} // namespace
} // namespace brindova::server::test
