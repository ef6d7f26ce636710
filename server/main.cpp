// brindova-results: the results server, and the commands a collector's scripts run around it.
#include "PlayCommand.h"
#include "server/CollectorDesk.h"
#include "server/DataFolder.h"
#include "server/LogAcceptor.h"
#include "server/ReplayJudge.h"
#include "server/ResultsHttpServer.h"
#include "server/Secrets.h"
#include "server/SessionOpener.h"
#include "server/SqliteStore.h"
#include "server/StudyExport.h"

#include "resultcoder/Error.h"
#include "resultcoder/Key.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace brindova::server;
namespace fs = std::filesystem;

namespace {

// The program's command line: main takes the first word as the command, hands the remaining words
// to that command's function, and turns what it returns into the exit status. Each command reads
// its words with readWords, finds the data folder, opens an SqliteStore on its database and does
// one operation. serve builds the deciding classes on one store and one key, puts
// ResultsHttpServer in front of them, and ends when SIGINT or SIGTERM arrives. A command's thrown
// error reaches main and exits with failed; words that make no command exit with wrongUsage.
enum Exit { done = 0, failed = 1, wrongUsage = 2 };

// Printed on standard error after any wrong usage, and on standard output for --help.
constexpr std::string_view usageText =
    "usage: brindova-results init --data DIR\n"
    "       brindova-results study create --data DIR NAME [--links N] [--runs-per-link N] [--completion-url URL]\n"
    "                                     [--base-url URL]\n"
    "       brindova-results study delete --data DIR NAME\n"
    "       brindova-results serve --data DIR [--listen HOST:PORT] [--page DIR]\n"
    "                              [--sessions-per-minute N] [--link-sessions-per-minute N]\n"
    "       brindova-results export --data DIR --study NAME [--json]\n"
    "       brindova-results backup --data DIR FILE\n"
    "       brindova-results erase --data DIR --participant ID\n"
    "       brindova-results play LINK [--games N] [--send-after SECONDS]\n"
    "init makes the data folder, the server's key and the collector's token, printed once;\n"
    "study create prints one study link a line (--runs-per-link 0: an open link);\n"
    "serve listens on 127.0.0.1:8080 unless told otherwise; export writes the study's table (CSV,\n"
    "or JSON with --json) to standard output; backup copies the database while the server runs;\n"
    "study delete and erase remove rows for good; play plays N games through a study link.\n";

// The fault's line comes first only when there is one, so a bare unknown command prints the usage
// text alone; wrongUsage (2) keeps a mistyped command apart from one that ran and failed (1).
int usage(std::string_view fault = {})
{
    if (!fault.empty())
        std::cerr << "brindova-results: " << fault << '\n';
    std::cerr << usageText;
    return wrongUsage;
}

int fail(std::string_view reason)
{
    std::cerr << "brindova-results: " << reason << '\n';
    return failed;
}

// The words after the command: options with a value (--name VALUE), flags, and the rest in order.
struct Words {
    // A repeated option keeps its last value: "--links 3 --links 5" gives 5.
    std::map<std::string, std::string> options;
    std::vector<std::string> flags;
    std::vector<std::string> rest;
};

// A word named in withValue always takes the next word as its value, even one that starts with
// "--": "--data --json" sets --data to "--json". Any other word starting with "--" that is neither
// option nor flag is refused; everything else, "-h" included, goes to rest in order.
std::optional<Words> readWords(const std::vector<std::string>& words, const std::vector<std::string>& withValue,
                               const std::vector<std::string>& flags, std::string& fault)
{
    Words read;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (std::find(withValue.begin(), withValue.end(), word) != withValue.end()) {
            // An option as the last word has no value to take: the whole reading fails.
            if (i + 1 >= words.size()) {
                fault = word + " needs a value";
                return std::nullopt;
            }
            read.options[word] = words[++i];
        } else if (std::find(flags.begin(), flags.end(), word) != flags.end()) {
            read.flags.push_back(word);
        } else if (word.starts_with("--")) {
            fault = "unknown option " + word;
            return std::nullopt;
        } else {
            read.rest.push_back(word);
        }
    }
    return read;
}

// std::stol skips leading spaces and takes a sign, then `used` must reach the text's end, so
// "12abc" and "12 " are refused; "99999999999999999999" throws out_of_range and "abc"
// invalid_argument, both caught. number("65536", 0, 65535) is out of bounds, so none.
std::optional<long> number(const std::string& text, long least, long most)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= least && value <= most)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<DataFolder> dataFolder(const Words& words, std::string& fault)
{
    // Only whether --data was given is checked here; whether the folder exists is left to the
    // caller.
    const auto found = words.options.find("--data");
    if (found == words.options.end()) {
        fault = "--data DIR is needed";
        return std::nullopt;
    }
    return DataFolder{found->second};
}

// The data folder of a command other than init: it must have been made.
std::optional<DataFolder> existingDataFolder(const Words& words, std::string& fault)
{
    // A folder counts as made when its database file exists; the key file is not looked at here.
    std::optional<DataFolder> data = dataFolder(words, fault);
    if (data && !fs::exists(data->database())) {
        fault = "no data folder at " + data->path.string() + " (brindova-results init --data DIR makes one)";
        return std::nullopt;
    }
    return data;
}

int initCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(args, {"--data"}, {}, fault);
    const auto data = words ? dataFolder(*words, fault) : std::nullopt;
    if (!data || !words->rest.empty())
        return usage(fault);
    // Either file already there stops init, so a second init never replaces the server's key or
    // the collector's token hash.
    if (fs::exists(data->database()) || fs::exists(data->keyFile()))
        return fail("a data folder exists already at " + data->path.string());
    std::error_code error;
    fs::create_directories(data->path, error);
    if (error)
        return fail("cannot make " + data->path.string() + ": " + error.message());
    // The folder holds the key and the participants' rows: its owner's alone.
    ::chmod(data->path.c_str(), 0700);
    brindova::resultcoder::writeNewKeyFile(data->keyFile().string());
    SqliteStore store(data->database().string());
    // The token goes to standard output and only its hash into the store, so a lost token cannot
    // be read back from the database.
    const std::string token = newToken();
    store.setCollectorTokenHash(hashToken(token));
    std::cout << "The collector's token, shown this once (only its hash is kept):\n" << token << '\n';
    std::cerr << "brindova-results: made " << data->path.string() << " with the server's key in "
              << data->keyFile().string() << '\n';
    return done;
}

int studyCreateCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words =
        readWords(args, {"--data", "--links", "--runs-per-link", "--completion-url", "--base-url"}, {}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data)
        return usage(fault);
    // An empty NAME (a quoted "") is refused along with a missing or second one.
    if (words->rest.size() != 1 || words->rest[0].empty())
        return usage("study create needs one NAME");
    StudySettings study;
    study.name = words->rest[0];
    long links = 1;
    if (auto found = words->options.find("--links"); found != words->options.end()) {
        const auto value = number(found->second, 1, 1'000'000);
        if (!value)
            return usage("--links takes a number from 1 to 1000000");
        links = *value;
    }
    if (auto found = words->options.find("--runs-per-link"); found != words->options.end()) {
        const auto value = number(found->second, 0, 1'000'000);
        if (!value)
            return usage("--runs-per-link takes a number from 0 (open) to 1000000");
        study.runsPerLink = static_cast<int>(*value);
    }
    if (auto found = words->options.find("--completion-url"); found != words->options.end()) {
        if (!found->second.starts_with("https://") && !found->second.starts_with("http://"))
            return usage("--completion-url takes an http or https address");
        study.completionUrl = found->second;
    }
    std::string base = "http://127.0.0.1:8080";
    if (auto found = words->options.find("--base-url"); found != words->options.end())
        base = found->second;
    while (base.ends_with('/'))
        base.pop_back();

    std::vector<std::string> tokens;
    std::vector<TokenHash> hashes;
    // All tokens are made before the store is opened; the store receives only their hashes.
    for (long i = 0; i < links; ++i) {
        tokens.push_back(newToken());
        hashes.push_back(hashToken(tokens.back()));
    }
    SqliteStore store(data->database().string());
    // createStudy throws StoreError when the name is taken; the links are printed only after it
    // returns, so a refused study prints none.
    store.createStudy(study, hashes);
    std::string out;
    for (const std::string& token : tokens)
        out += base + "/play/" + token + '\n';
    // The links are written in one piece and flushed, and a failed flush exits with failed.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? done : fail("cannot write the links");
}

int studyDeleteCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(args, {"--data"}, {}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data)
        return usage(fault);
    if (words->rest.size() != 1)
        return usage("study delete needs one NAME");
    SqliteStore store(data->database().string());
    if (!store.deleteStudy(words->rest[0]))
        return fail("no study named " + words->rest[0]);
    std::cerr << "brindova-results: deleted the study " << words->rest[0] << " with its links, sessions and results\n";
    return done;
}

int eraseCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(args, {"--data", "--participant"}, {}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data || !words->rest.empty())
        return usage(fault);
    const auto participant = words->options.find("--participant");
    if (participant == words->options.end() || participant->second.empty())
        return usage("erase needs --participant ID");
    SqliteStore store(data->database().string());
    const std::int64_t erased = store.eraseParticipant(participant->second);
    // "erased 1 session" and "erased 0 sessions": only a count of exactly one drops the plural.
    std::cout << "erased " << erased << " session" << (erased == 1 ? "" : "s") << " with their results\n";
    return done;
}

int exportCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(args, {"--data", "--study"}, {"--json"}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data || !words->rest.empty())
        return usage(fault);
    const auto study = words->options.find("--study");
    if (study == words->options.end())
        return usage("export needs --study NAME");
    SqliteStore store(data->database().string());
    // --json is the only flag readWords accepts here, so any flag at all means JSON.
    StudyExport exporter(store, words->flags.empty() ? StudyExport::Format::Csv : StudyExport::Format::Json);
    bool written = true;
    // A short write makes the sink return false, which stops the export early; `written` remembers
    // it for after.
    const bool found = exporter.write(study->second, [&](std::string_view chunk) {
        written = std::fwrite(chunk.data(), 1, chunk.size(), stdout) == chunk.size();
        return written;
    });
    // An unknown study is reported before any write fault, since nothing was written for it.
    if (!found)
        return fail("no study named " + study->second);
    if (!written || std::fflush(stdout) != 0)
        return fail("cannot write the table");
    return done;
}

int backupCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(args, {"--data"}, {}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data)
        return usage(fault);
    if (words->rest.size() != 1)
        return usage("backup needs one FILE");
    const fs::path target = words->rest[0];
    // The check runs before the store is opened, so an existing file is never touched.
    if (fs::exists(target))
        return fail(target.string() + " exists already; a backup never overwrites a file");
    SqliteStore store(data->database().string());
    store.backup(target.string());
    ::chmod(target.c_str(), 0600);
    std::cerr << "brindova-results: copied the database to " << target.string() << '\n';
    return done;
}

// The built game page, when the program runs from the build tree: build-web/ beside build/.
fs::path builtPageFolder()
{
    // /proc/self/exe names the running program; for /src/build/server/brindova-results the three
    // parents lead to /src, giving /src/build-web/web/game. Where it cannot be read the path is
    // empty, which the server takes as no page.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path().parent_path().parent_path() / "build-web" / "web" / "game";
}

int serveCommand(const std::vector<std::string>& args)
{
    std::string fault;
    const auto words = readWords(
        args, {"--data", "--listen", "--page", "--sessions-per-minute", "--link-sessions-per-minute"}, {}, fault);
    const auto data = words ? existingDataFolder(*words, fault) : std::nullopt;
    if (!data || !words->rest.empty())
        return usage(fault);
    std::string listen = "127.0.0.1:8080";
    if (auto found = words->options.find("--listen"); found != words->options.end())
        listen = found->second;
    // The port is cut at the last colon, so "[::1]:8080" splits into "[::1]" and 8080, then the
    // brackets come off the host; port 0 is accepted and the system's pick is printed.
    const std::size_t colon = listen.rfind(':');
    const auto port = colon == std::string::npos ? std::nullopt : number(listen.substr(colon + 1), 0, 65535);
    if (!port)
        return usage("--listen takes HOST:PORT");
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    OpeningLimits limits;
    // --sessions-per-minute bounds each address and --link-sessions-per-minute each link; the
    // largest accepted value, 1000000000, still fits an int.
    if (auto found = words->options.find("--sessions-per-minute"); found != words->options.end()) {
        const auto value = number(found->second, 1, 1'000'000'000);
        if (!value)
            return usage("--sessions-per-minute takes a positive number");
        limits.perAddress = static_cast<int>(*value);
    }
    if (auto found = words->options.find("--link-sessions-per-minute"); found != words->options.end()) {
        const auto value = number(found->second, 1, 1'000'000'000);
        if (!value)
            return usage("--link-sessions-per-minute takes a positive number");
        limits.perLink = static_cast<int>(*value);
    }
    ResultsHttpServer::Options options;
    options.pageFolder = builtPageFolder();
    if (auto found = words->options.find("--page"); found != words->options.end())
        options.pageFolder = found->second;

    // SIGINT and SIGTERM end the server through one thread that waits for them; every other
    // thread, the library's workers among them, has them blocked.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    // The mask is set before any thread is started, since each new thread inherits it: the waiter
    // and the server's workers are all made below this line.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    SqliteStore store(data->database().string());
    const brindova::resultcoder::Key key = brindova::resultcoder::readKeyFile(data->keyFile().string());
    const ReplayJudge judge;
    SessionOpener opener(store, limits, systemTimeMs);
    LogAcceptor acceptor(store, judge, key, systemTimeMs);
    CollectorDesk desk(store, systemTimeMs);
    ResultsHttpServer server({opener, acceptor, desk, store}, options);
    const int bound = server.bind(host, static_cast<int>(*port));
    // The host is printed as given, brackets included, with the port actually bound.
    std::cout << "brindova-results: serving on http://" << listen.substr(0, colon) << ':' << bound << "/" << std::endl;

    // endSignals is captured by value; sigwait takes whichever of the two signals comes first and
    // the waiter then stops the server.
    std::thread waiter([&server, endSignals] {
        int signal = 0;
        sigwait(&endSignals, &signal);
        server.stop();
    });
    server.serve();
    // Ended by a signal: the waiter has stopped the server. Ended otherwise: wake the waiter.
    ::kill(::getpid(), SIGTERM);
    waiter.join();
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    // Writing to a closed socket or a closed pipe (export piped into a reader that quits) then
    // fails the write instead of killing the process, and export reports it as "cannot write the
    // table".
    std::signal(SIGPIPE, SIG_IGN);
    // Whatever the server writes (the database, its log, a backup) is its owner's alone.
    ::umask(077);
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty())
        return usage();
    const std::string command = words[0];
    words.erase(words.begin());
    try {
        if (command == "init")
            return initCommand(words);
        // "study" with no subcommand or another one falls through to the usage at the end.
        if (command == "study" && !words.empty() && (words[0] == "create" || words[0] == "delete")) {
            const std::string what = words[0];
            words.erase(words.begin());
            return what == "create" ? studyCreateCommand(words) : studyDeleteCommand(words);
        }
        if (command == "serve")
            return serveCommand(words);
        if (command == "export")
            return exportCommand(words);
        if (command == "backup")
            return backupCommand(words);
        if (command == "erase")
            return eraseCommand(words);
        if (command == "play")
            return playCommand(words);
        // Asked-for help goes to standard output and exits done, unlike usage's standard error and
        // wrongUsage.
        if (command == "--help" || command == "-h") {
            std::cout << usageText;
            return done;
        }
    } catch (const brindova::resultcoder::Error& error) {
        return fail(error.what());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    // Any command word not matched above is wrong usage.
    return usage();
}
