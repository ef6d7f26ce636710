// The collector's view: a login by the token, a cookie a script cannot read, forms from elsewhere
// refused, and the table's downloads the same as the export.
#include "ServerFixture.h"

#include "server/StudyExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace brindova::server::test {
namespace {

// Each test gets a fresh server fixture whose client counts as the trusted proxy, plus a new
// collector token whose hash alone goes to the store, so a different newToken() value is always a
// wrong login.
class CollectorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        token = newToken();
        // Only the hash is stored, and the plain token is kept in the fixture for logIn to post.
        server.store.setCollectorTokenHash(hashToken(token));
    }

    // Logs in and returns the cookie's value.
    std::string logIn()
    {
        const auto answer = server.client().Post("/collector/login", httplib::Params{{"token", token}});
        // A successful login answers with a 303 redirect and sets the cookie.
        EXPECT_EQ(answer->status, 303);
        std::smatch match;
        const std::string header = answer->get_header_value("Set-Cookie");
        // If no cookie matches, logIn returns an empty string, so later requests fail as logged
        // out rather than crashing.
        EXPECT_TRUE(std::regex_search(header, match, std::regex("brindova_collector=([A-Za-z0-9_-]+)")));
        return match.size() > 1 ? match[1].str() : std::string();
    }

    // Builds a Cookie header holding only the collector cookie; given newToken() it yields a
    // well-formed cookie that no login ever issued.
    httplib::Headers with(const std::string& cookie) { return {{"Cookie", "brindova_collector=" + cookie}}; }

    std::string formTokenOn(const std::string& page)
    {
        std::smatch match;
        // Takes the hex value of the page's hidden "form" input, or an empty string when the page
        // has none, which callers assert against.
        std::regex_search(page, match, std::regex("name=\"form\" value=\"([0-9a-f]+)\""));
        return match.size() > 1 ? match[1].str() : std::string();
    }

    // As behind nginx on this machine: the test's client is the trusted proxy.
    ServerFixture server{nullptr, {}, {}, {"127.0.0.1"}};
    std::string token;
};

TEST_F(CollectorViewTest, OnlyTheTokenLogsInAndItsCookieIsHttpOnlyAndStrict)
{
    // A freshly made token cannot match the stored hash: 403, and no cookie is set.
    const auto wrong = server.client().Post("/collector/login", httplib::Params{{"token", newToken()}});
    EXPECT_EQ(wrong->status, 403);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));

    const auto right = server.client().Post("/collector/login", httplib::Params{{"token", token}});
    ASSERT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    // This request carries no forwarded scheme, so the cookie is not marked Secure.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);
    // Behind HTTPS the cookie is sent over HTTPS only.
    const auto secure = server.client().Post("/collector/login", httplib::Headers{{"X-Forwarded-Proto", "https"}},
                                             httplib::Params{{"token", token}});
    EXPECT_NE(secure->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    // Without the cookie, the view is its login form; with another, too.
    EXPECT_NE(server.client().Get("/collector/")->body.find("name=\"token\""), std::string::npos);
    EXPECT_NE(server.client().Get("/collector/", with(newToken()))->body.find("name=\"token\""), std::string::npos);
    // A cookie no login issued gets the login form on the page and 403 on a download.
    EXPECT_EQ(server.client().Get("/collector/export.csv?name=x", with(newToken()))->status, 403);
}

// Anyone may send X-Forwarded-Proto: only the trusted proxy's makes the cookie Secure.
TEST(CollectorViewUntrustedTest, AForwardedSchemeFromAPeerNotTrustedLeavesTheCookiePlain)
{
    // Unlike the class fixture, this server is built without the trusted-address list, so the test
    // client's forwarded scheme is ignored.
    ServerFixture server;
    const std::string token = newToken();
    server.store.setCollectorTokenHash(hashToken(token));
    const auto answer = server.client().Post("/collector/login", httplib::Headers{{"X-Forwarded-Proto", "https"}},
                                             httplib::Params{{"token", token}});
    ASSERT_EQ(answer->status, 303);
    const std::string cookie = answer->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);
}

TEST_F(CollectorViewTest, StudiesAreMadeOnlyByFormsOfTheViewItself)
{
    const std::string cookie = logIn();
    const std::string page = server.client().Get("/collector/", with(cookie))->body;
    const std::string form = formTokenOn(page);
    ASSERT_FALSE(form.empty());
    // The page must not contain the session cookie's value, so the form token is a separate value
    // and a script reading the page cannot obtain the cookie.
    EXPECT_EQ(page.find(cookie), std::string::npos);

    // The "<b>" in the name checks that the page escapes it, while "links" set to 2 is checked on
    // the stored study.
    const httplib::Params study = {{"name", "pilot <b>"}, {"links", "2"}, {"runs", "1"}, {"completion", ""}};
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string formToken;
        int status;
    };
    // Each case changes one thing from the valid request, and only the last one may succeed; the
    // second uses CollectorDesk::formToken on another token, so a form token derived from a
    // different login is refused.
    const std::vector<Case> cases = {
        {"no form token", with(cookie), "", 403},
        {"another login's form token", with(cookie), CollectorDesk::formToken(newToken()), 403},
        {"posted from another site", [&] { auto h = with(cookie); h.emplace("Origin", "https://evil.example"); return h; }(),
         form, 403},
        {"no login", {}, form, 403},
        {"the view's own form", with(cookie), form, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Params params = study;
        params.emplace("form", c.formToken);
        const auto answer = server.client().Post("/collector/studies", c.headers, params);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.status == 200) {
            EXPECT_NE(answer->body.find("/play/"), std::string::npos);
            EXPECT_NE(answer->body.find("pilot &lt;b&gt;"), std::string::npos);
        }
    }
    // Exactly one study exists after all five posts, so none of the refused requests created one.
    const auto studies = server.store.studies();
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(studies[0].links, 2);
}

TEST_F(CollectorViewTest, TheStudysPageCountsByVerdictAndItsDownloadsAreTheExport)
{
    const auto links = server.study("study", 1, 0);
    // Two claims and one refusal go to the same session, and the page is expected to count them as
    // 2 and 1 and to name the refusal.
    for (const char* log : {R"({"claim":"p: 4 6"})", R"({"claim":"p: 5 7"})", R"({"refuse":"early-tick"})"})
        server.post("/api/results", {{"session", server.sessionOn(links[0])}, {"log", nlohmann::json::parse(log)}});
    const std::string cookie = logIn();
    const std::string page = server.client().Get("/collector/study?name=study", with(cookie))->body;
    EXPECT_NE(page.find("Проверено: 2, отклонено: 1"), std::string::npos);
    EXPECT_NE(page.find("early-tick"), std::string::npos);

    for (const auto& [path, format] : {std::pair{"/collector/export.csv?name=study", StudyExport::Format::Csv},
                                       std::pair{"/collector/export.json?name=study", StudyExport::Format::Json}}) {
        SCOPED_TRACE(path);
        std::string expected;
        // The expected body is built by streaming the export's chunks; returning true from the
        // callback asks for the next chunk.
        StudyExport(server.store, format).write("study", [&](std::string_view chunk) {
            expected += chunk;
            return true;
        });
        // Asked as a browser asks: every encoding it reads, Brotli first.
        httplib::Headers asked = with(cookie);
        asked.emplace("Accept-Encoding", "gzip, deflate, br");
        const auto download = server.client().Get(path, asked);
        ASSERT_TRUE(download);
        EXPECT_EQ(download->status, 200);
        // The download must be byte-for-byte what StudyExport writes for the same store and
        // format.
        EXPECT_EQ(download->body, expected);
        // Sent as it is read, unpacked: the HTTP library's Brotli would pass a megabyte a second.
        EXPECT_EQ(download->get_header_value("Content-Encoding"), "");
        // The download's policy limits connections to this server's own origin.
        EXPECT_NE(download->get_header_value("Content-Security-Policy").find("connect-src 'self'"), std::string::npos);
    }
}

TEST_F(CollectorViewTest, TheStudysTableIsTheServersOwnScriptFedFromItsJsonDownload)
{
    server.study("study", 1, 0);
    const std::string cookie = logIn();
    const auto page = server.client().Get("/collector/study?name=study", with(cookie));
    ASSERT_TRUE(page);
    // The table's script is a file of this server, run under a policy that runs nothing else.
    const std::string policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos) << policy;
    // None of these loose sources may appear anywhere in the policy; the "*" check fails on any
    // asterisk at all.
    for (const char* loose : {"unsafe-inline", "unsafe-eval", "data:", "*"})
        EXPECT_EQ(policy.find(loose), std::string::npos) << loose;
    EXPECT_NE(page->body.find("<script src=\"/collector/view.js\" defer></script>"), std::string::npos);
    // No inline script is allowed, because the policy would block it.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // The table's script finds its rows through this data attribute, which points at the JSON
    // download.
    EXPECT_NE(page->body.find("data-rows=\"/collector/export.json?name=study\""), std::string::npos);

    // Served from the built page's folder, when it is built.
    EXPECT_EQ(server.client().Get("/collector/view.js")->status, 404);
    std::filesystem::create_directories(server.folder() / "page" / "collector");
    // After the file is written, the next request serves it without restarting the fixture.
    std::ofstream(server.folder() / "page" / "collector" / "view.js") << "/* the view's table */";
    const auto script = server.client().Get("/collector/view.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    // The script is served with a JavaScript type so the browser will run it under the policy.
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
    EXPECT_EQ(script->body, "/* the view's table */");
}

} // namespace
} // namespace brindova::server::test
