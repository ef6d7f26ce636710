// The committed sample nginx configuration (docs/examples/brindova-results-nginx.conf), run by
// Debian's nginx in front of brindova-results as a deployment runs it: only its ports, the
// upstream addresses, the certificate's and the log's paths and the server's name changed, the
// certificate a self-signed one made here, every port on loopback. On PostgreSQL two server
// processes share the database behind it; on SQLite, which has one writer, one process stands
// behind both of the sample's upstream lines.
#include "Programs.h"
#include "TestDatabase.h"
#include "server/ResultsHttpServer.h"
#include "testsupport/ScratchFolder.h"

#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brindova::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const std::string program = BRINDOVA_RESULTS_PROGRAM;
const std::string nginxProgram = "/usr/sbin/nginx";
const std::filesystem::path sample = std::filesystem::path(BRINDOVA_SOURCE_DIR) / "docs/examples/brindova-results-nginx.conf";
constexpr int openingsPerMinute = 3;

// A port free on a loopback address at this moment, for a program to listen on.
int freePort(const char* address)
{
    const bool six = std::string_view(address).find(':') != std::string_view::npos;
    const int fd = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (six) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
        in6.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &in6.sin6_addr);
        size = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
        in4.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &in4.sin_addr);
        size = sizeof in4;
    }
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) == 0)
        port = ntohs(six ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port : reinterpret_cast<sockaddr_in&>(storage).sin_port);
    ::close(fd);
    if (port == 0)
        throw std::runtime_error(std::string("no free port on ") + address);
    return port;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Replaces every `from` in `text`; the sample must still hold it, or the test no longer tests it.
void substitute(std::string& text, const std::string& from, const std::string& to)
{
    std::size_t found = text.find(from);
    if (found == std::string::npos)
        ADD_FAILURE() << "the sample no longer holds \"" << from << "\"";
    for (; found != std::string::npos; found = text.find(from, found + to.size()))
        text.replace(found, from.size(), to);
}

// Debian's nginx in the foreground, its master in a process group of its own and told to end
// (which ends its workers) when the test's process ends, however it ends.
class Nginx {
public:
    Nginx(const std::filesystem::path& folder, std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int out = ::open((folder / "nginx.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open((folder / "nginx.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
        m_err = folder / "nginx.err";
        if (m_pid < 0)
            throw std::runtime_error("cannot start nginx");
        ::setpgid(m_pid, m_pid);
    }
    ~Nginx()
    {
        // Its fast shutdown ends the workers before the master; a master still there after the
        // deadline goes with its whole group.
        ::kill(m_pid, SIGTERM);
        int status = 0;
        if (!brindova::test::eventually("nginx's end", [&] { return !running(status); }, 10s)) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    bool alive()
    {
        int status = 0;
        return running(status);
    }
    std::string err() const
    {
        std::ifstream in(m_err, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    bool running(int& status)
    {
        if (m_reaped)
            return false;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_reaped = true;
        return !m_reaped;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    std::filesystem::path m_err;
};

// What curl got: the status, the headers (names in lower case) and the body.
struct Answer {
    int status = 0;
    std::string headers;
    std::string body;
    std::string error;

    std::string header(const std::string& lowerName) const
    {
        std::string lower = headers;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::size_t found = lower.find("\n" + lowerName + ":");
        if (found == std::string::npos)
            return {};
        std::size_t start = found + lowerName.size() + 2;
        while (start < headers.size() && headers[start] == ' ')
            ++start;
        return headers.substr(start, headers.find('\r', start) - start);
    }
};

class NginxInFrontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(nginxProgram))
            << "Debian's nginx is not installed (scripts/packages/server.txt lists it)";
        if (TestDatabase::onPostgres())
            ::setenv("BRINDOVA_RESULTS_DATABASE", database.url().c_str(), 1);
        const Ran init = run(m_folder.path(), {program, "init", "--data", data.path.string()});
        ASSERT_EQ(init.status, 0) << init.err;

        const std::string key = (m_folder / "key.pem").string();
        const Ran certificate =
            run(m_folder.path(), {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                  "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                                  "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1", "-keyout", key, "-out", cert.string()});
        ASSERT_EQ(certificate.status, 0) << certificate.err;

        const std::vector<std::string> serveOptions = {"--trusted-proxy", "127.0.0.1", "--sessions-per-minute",
                                                       std::to_string(openingsPerMinute)};
        const int processes = TestDatabase::onPostgres() ? 2 : 1;
        for (int i = 0; i < processes; ++i) {
            const std::filesystem::path folder = m_folder / ("serve-" + std::to_string(i));
            std::filesystem::create_directories(folder);
            servers.push_back(std::make_unique<Served>(folder, data, serveOptions));
            ASSERT_NE(servers.back()->port, 0);
        }

        http4 = freePort("127.0.0.1");
        http6 = freePort("::1");
        https4 = freePort("127.0.0.1");
        https6 = freePort("::1");
        std::ifstream in(sample, std::ios::binary);
        std::string site{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(site.empty()) << sample;
        substitute(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(http4) + ";");
        substitute(site, "listen [::]:80;", "listen [::1]:" + std::to_string(http6) + ";");
        substitute(site, "listen 443 ", "listen 127.0.0.1:" + std::to_string(https4) + " ");
        substitute(site, "listen [::]:443 ", "listen [::1]:" + std::to_string(https6) + " ");
        substitute(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(servers.front()->port));
        substitute(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(servers.back()->port));
        substitute(site, "/etc/letsencrypt/live/games.example.org/fullchain.pem", cert.string());
        substitute(site, "/etc/letsencrypt/live/games.example.org/privkey.pem", key);
        substitute(site, "/var/log/nginx/brindova.log", accessLog.string());
        substitute(site, "games.example.org", "localhost");
        m_folder.write("brindova-results.conf", site);

        // What Debian's /etc/nginx/nginx.conf gives the sample around it, its paths in the scratch folder.
        const std::string scratch = m_folder.path().string();
        std::string main = ::geteuid() == 0 ? "user root;\n" : "";
        main += "worker_processes 1;\nevents { worker_connections 4096; }\nhttp {\n";
        for (const char* temporary : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            main += std::string("    ") + temporary + "_temp_path " + scratch + "/temp-" + temporary + ";\n";
        main += "    access_log " + scratch + "/access-other.log;\n    include " + scratch + "/brindova-results.conf;\n}\n";
        m_folder.write("nginx.conf", main);

        const std::vector<std::string> nginxArgs = {nginxProgram, "-p", scratch, "-c", scratch + "/nginx.conf", "-g",
                                                    "daemon off; pid " + scratch + "/nginx.pid; error_log stderr;"};
        std::vector<std::string> check = nginxArgs;
        check.push_back("-t");
        const Ran tested = run(m_folder.path(), check);
        ASSERT_EQ(tested.status, 0) << tested.err;
        ASSERT_NE(tested.err.find("test is successful"), std::string::npos) << tested.err;

        nginx = std::make_unique<Nginx>(m_folder.path(), nginxArgs);
        ASSERT_TRUE(brindova::test::eventually("nginx listening", [&] {
            const int fd = connectTo(https4);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0 || !nginx->alive();
        }, 30s));
        ASSERT_TRUE(nginx->alive()) << nginx->err();

        const Ran created = run(m_folder.path(), {program, "study", "create", "--data", data.path.string(), "open",
                                                  "--runs-per-link", "0", "--base-url",
                                                  "https://localhost:" + std::to_string(https4)});
        ASSERT_EQ(created.status, 0) << created.err;
        link = created.out.substr(0, created.out.find('\n'));
        token = link.substr(link.rfind('/') + 1);
    }

    void TearDown() override
    {
        nginx.reset();
        servers.clear();
        ::unsetenv("BRINDOVA_RESULTS_DATABASE");
    }

    // curl as a browser would come, through HTTPS with the test's certificate; `from` the local
    // address it connects from.
    Answer curl(const std::string& url, std::vector<std::string> extra = {}, const std::string& from = "127.0.0.1")
    {
        std::vector<std::string> args = {"/usr/bin/curl", "-sS", "-i", "--max-time", "20", "--cacert", cert.string(),
                                         "--interface", from, "--resolve", "localhost:" + std::to_string(https4) + ":127.0.0.1",
                                         "--resolve", "localhost:" + std::to_string(http4) + ":127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(url);
        const Ran ran = run(m_folder.path(), args);
        Answer answer;
        answer.error = ran.err;
        const std::size_t split = ran.out.find("\r\n\r\n");
        answer.headers = ran.out.substr(0, split);
        answer.body = split == std::string::npos ? std::string() : ran.out.substr(split + 4);
        const std::size_t space = answer.headers.find(' ');
        if (ran.status == 0 && space != std::string::npos)
            answer.status = std::atoi(answer.headers.c_str() + space + 1);
        return answer;
    }

    std::string https(const std::string& path) const { return "https://localhost:" + std::to_string(https4) + path; }

    // Opens a session on the study's link through nginx, or straight at the first server.
    Answer open(const std::string& from, std::vector<std::string> headers = {}, bool straight = false)
    {
        std::vector<std::string> extra = {"-H", "Content-Type: application/json", "--data-binary",
                                          json{{"link", token}}.dump()};
        for (const std::string& header : headers) {
            extra.push_back("-H");
            extra.push_back(header);
        }
        const std::string url = straight ? "http://127.0.0.1:" + std::to_string(servers.front()->port) + "/api/sessions"
                                         : https("/api/sessions");
        return curl(url, extra, from);
    }

    brindova::test::ScratchFolder m_folder{"results-nginx"};
    TestDatabase database;
    DataFolder data{m_folder / "data"};
    std::filesystem::path cert = m_folder / "cert.pem";
    std::filesystem::path accessLog = m_folder / "brindova.log";
    std::vector<std::unique_ptr<Served>> servers;
    std::unique_ptr<Nginx> nginx;
    int http4 = 0, http6 = 0, https4 = 0, https6 = 0;
    std::string link, token;
};

TEST_F(NginxInFrontTest, TheSampleServesAGameThroughHttpsAndRedirectsPlainHttp)
{
    const Answer health = curl(https("/healthz"));
    EXPECT_EQ(health.status, 200) << health.error;
    EXPECT_EQ(health.body, "ok\n");
    EXPECT_EQ(health.header("strict-transport-security"), "max-age=63072000");
    const Answer overSix = curl("https://[::1]:" + std::to_string(https6) + "/healthz", {}, "::1");
    EXPECT_EQ(overSix.status, 200) << overSix.error;

    for (const int port : {http4, http6}) {
        SCOPED_TRACE(port);
        const std::string host = port == http4 ? "localhost:" : "[::1]:";
        const Answer plain = curl("http://" + host + std::to_string(port) + "/play/x?pid=p", {}, port == http4 ? "127.0.0.1" : "::1");
        EXPECT_EQ(plain.status, 301) << plain.error;
        EXPECT_EQ(plain.header("location"), "https://" + host.substr(0, host.size() - 1) + "/play/x?pid=p");
    }

    // A whole session through HTTPS: opened, its log sent at once, judged by the replay and stored.
    const Ran played = run(m_folder.path(), {program, "play", link + "?pid=nginx-player", "--send-after", "0"},
                           {"SSL_CERT_FILE=" + cert.string()});
    EXPECT_NE(played.out.find("refused arrived-too-soon"), std::string::npos) << played.out << played.err;
    const Ran exported = run(m_folder.path(), {program, "export", "--data", data.path.string(), "--study", "open", "--json"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const json rows = json::parse(exported.out);
    ASSERT_EQ(rows.size(), 1u) << exported.out;
    EXPECT_EQ(rows[0]["pid"], "nginx-player");
    EXPECT_EQ(rows[0]["verdict"], "refused");
    EXPECT_EQ(rows[0]["refusal"], "arrived-too-soon");

    // The page at the link: served, and logged without the link's token or the participant's id.
    const Answer page = curl(https("/play/" + token + "?pid=secret-participant"));
    EXPECT_EQ(page.status, 200) << page.error;
    std::string logged;
    EXPECT_TRUE(brindova::test::eventually("the page's line in nginx's log", [&] {
        std::ifstream in(accessLog, std::ios::binary);
        logged.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return logged.find("GET /play/LINK") != std::string::npos;
    }, 10s)) << logged;
    EXPECT_EQ(logged.find(token), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret-participant"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("nginx-player"), std::string::npos) << logged;
}

// Every request reaches the server from nginx's address; the opening limit must count the player
// nginx names. Players come from other loopback addresses than nginx's own (127.0.0.1).
TEST_F(NginxInFrontTest, TheOpeningLimitCountsThePlayerNginxNamesAndNoForgedName)
{
    struct Seen {
        std::vector<int> first;    // the limit's worth of openings of one player
        int beyond = 0;            // one more from that player
        int forged = 0;            // that player again, naming another address through nginx
        int another = 0;           // another player through nginx
        int nginxOwn = 0;          // straight from nginx's address, naming no one
        int straightForged = 0;    // the first player straight at the server, naming another address
    };
    // The limit counts per minute: an attempt that spans the turn of a minute is made again,
    // from fresh addresses.
    const auto minute = [] { return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    std::optional<Seen> seen;
    for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
        const std::string player = "127.0.0." + std::to_string(10 + 3 * attempt);
        const std::string other = "127.0.0." + std::to_string(11 + 3 * attempt);
        const std::string named = "127.0.0." + std::to_string(12 + 3 * attempt);
        const auto started = minute();
        Seen now;
        for (int i = 0; i < openingsPerMinute; ++i)
            now.first.push_back(open(player).status);
        now.beyond = open(player).status;
        now.forged = open(player, {"X-Real-IP: " + named}).status;
        now.another = open(other).status;
        now.nginxOwn = open("127.0.0.1", {}, true).status;
        now.straightForged = open(player, {"X-Real-IP: " + named}, true).status;
        if (minute() == started)
            seen = now;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->first, std::vector<int>(openingsPerMinute, 200));
    EXPECT_EQ(seen->beyond, 429);
    EXPECT_EQ(seen->forged, 429);
    EXPECT_EQ(seen->another, 200);
    EXPECT_EQ(seen->nginxOwn, 200);
    EXPECT_EQ(seen->straightForged, 429);
}

// A client that sends its body a byte a second would hold a server worker for as long as it
// likes; nginx takes whole requests first. More such clients than all the processes have workers
// are under way while a player is served.
TEST_F(NginxInFrontTest, ClientsSendingAByteASecondNeverHoldAServerWorker)
{
    const std::size_t slowCount = ResultsHttpServer::Options{}.workers * servers.size() + 16;
    // The slow clients' connections, closed however the test ends.
    struct SlowClients {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        std::vector<SSL*> connections;
        ~SlowClients()
        {
            for (SSL* ssl : connections) {
                const int fd = SSL_get_fd(ssl);
                SSL_free(ssl);
                ::close(fd);
            }
            SSL_CTX_free(context);
        }
    } clients;
    ASSERT_NE(clients.context, nullptr);
    // Drips a byte a second into every connection made so far, from the first one on: nginx drops
    // a body that pauses longer than its timeout, and making all the connections can take longer
    // than that on a slow machine. Stopped before the connections are closed, however the test ends.
    struct Dripper {
        std::mutex guard;
        std::condition_variable wake;
        std::vector<SSL*> slow;
        bool dripping = true;
        std::thread thread{[this] {
            std::unique_lock lock(guard);
            while (!wake.wait_for(lock, 1s, [this] { return !dripping; }))
                for (SSL* ssl : slow)
                    SSL_write(ssl, " ", 1);
        }};
        void stop()
        {
            {
                std::lock_guard lock(guard);
                dripping = false;
            }
            wake.notify_all();
            if (thread.joinable())
                thread.join();
        }
        ~Dripper() { stop(); }
    } dripper;
    const std::string head = "POST /api/sessions HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                             "Content-Length: 200\r\n\r\n{";
    for (std::size_t i = 0; i < slowCount; ++i) {
        const int fd = connectTo(https4);
        ASSERT_GE(fd, 0);
        SSL* ssl = SSL_new(clients.context);
        SSL_set_fd(ssl, fd);
        SSL_set_tlsext_host_name(ssl, "localhost");
        clients.connections.push_back(ssl);
        ASSERT_EQ(SSL_connect(ssl), 1) << i;
        ASSERT_EQ(SSL_write(ssl, head.data(), static_cast<int>(head.size())), static_cast<int>(head.size()));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::lock_guard lock(dripper.guard);
        dripper.slow.push_back(ssl);
    }

    const Answer health = curl(https("/healthz"));
    const Answer opened = open("127.0.0.1");
    // Every slow request is still under way at nginx: none was answered or dropped.
    std::size_t waiting = 0;
    {
        std::lock_guard lock(dripper.guard); // the dripper writes on the same connections
        waiting = std::count_if(dripper.slow.begin(), dripper.slow.end(), [](SSL* ssl) {
            char byte = 0;
            const int read = SSL_read(ssl, &byte, 1);
            return read <= 0 && SSL_get_error(ssl, read) == SSL_ERROR_WANT_READ;
        });
    }
    dripper.stop();

    EXPECT_EQ(health.status, 200) << health.error;
    EXPECT_EQ(opened.status, 200) << opened.error << opened.body;
    EXPECT_EQ(waiting, slowCount);
}

} // namespace
} // namespace brindova::server::test
