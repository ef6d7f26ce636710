/*
 * Builds the collector's HTML pages as plain strings, each wrapped by `page` with the shared head,
 * stylesheet link and heading. Text from the store passes through `escaped`, names and results
 * pass first through `displayText` by way of `shown`, and values placed in query strings pass
 * through `urlEncoded`. The studies page puts the caller's form token into each POST form. The
 * study page writes its first rows on the server and leaves empty filter, table and status
 * elements for view.js, which fills them from the JSON export named in `data-rows`.
 */
#include "CollectorPages.h"

#include "server/StudyExport.h"

#include "resultcoder/DisplayText.h"

#include <cctype>

namespace brindova::server::pages {

namespace {

// `head` goes in unescaped, so callers pass only fixed markup; `title` is escaped in both the
// title and the heading.
std::string page(const std::string& title, const std::string& body, const std::string& head = {})
{
    return "<!doctype html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>" + escaped(title)
         + " · Brindova</title><link rel=\"stylesheet\" href=\"/collector/style.css\">" + head + "</head><body>\n<h1>"
         + escaped(title) + "</h1>\n" + body + "</body></html>\n";
}

// `displayText` runs first and its output is escaped, so nothing it produces reaches the page as
// markup.
std::string shown(const std::string& text)
{
    return escaped(resultcoder::displayText(text));
}

// A count as the view's table writes its own (the browser's Russian format): groups of three
// digits split by a no-break space from 10 000 on, so that «180 000» never stands beside «20000».
std::string counted(long long count)
{
    // The sign is dropped here and put back after grouping, so the spaces go only between digits.
    std::string digits = std::to_string(count < 0 ? -count : count);
    // Only five or more digits are grouped: 9999 stays "9999". For "180000", `at` starts at 3,
    // giving "180 000", then stops. For "1234567", `at` is 4 and then 1, giving "1 234 567". The
    // break stops `at` from wrapping below zero, since it is unsigned. Each insertion lies right
    // of every later `at`, so the earlier positions do not move.
    if (digits.size() > 4)
        for (std::size_t at = digits.size() - 3; at > 0; at -= 3) {
            digits.insert(at, "\u00A0");
            if (at <= 3)
                break;
        }
    return (count < 0 ? "-" : "") + digits;
}

} // namespace

// Both quote marks are replaced, so the result can stand in element text and in single- or
// double-quoted attribute values.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Keeps letters, digits and "-_.~" and turns every other byte into %XX with uppercase hex. Each
// byte of a multi-byte UTF-8 character is encoded separately, and a space becomes "%20", not "+":
// "a b" gives "a%20b".
std::string urlEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // `c` is unsigned, so bytes above 127 reach `isalnum` as valid values.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// The login form carries no form token, since no cookie exists yet; `failed` adds the error line
// above the form.
std::string login(bool failed)
{
    return page("Вход для сборщика результатов",
                std::string(failed ? "<p class=\"fault\">Неверный ключ входа.</p>\n" : "")
                    + "<form method=\"post\" action=\"/collector/login\">"
                      "<label>Ключ входа <input type=\"password\" name=\"token\" autocomplete=\"off\" required></label> "
                      "<button>Войти</button></form>\n");
}

// `message` is shown escaped above the table, when it is not empty.
std::string studies(const std::vector<StudySummary>& studies, const std::string& formToken, const std::string& message)
{
    std::string body;
    if (!message.empty())
        body += "<p class=\"fault\">" + escaped(message) + "</p>\n";
    body += "<table><tr><th>Исследование</th><th>Ссылок</th><th>Игр на ссылку</th><th>Сеансов</th>"
            "<th>Проверено</th><th>Отклонено</th></tr>\n";
    // A `runsPerLink` of 0 is written as the no-limit text, not as a count, matching the form's "0
    // —" rule.
    for (const StudySummary& study : studies)
        body += "<tr><td><a href=\"/collector/study?name=" + urlEncoded(study.name) + "\">" + shown(study.name)
              + "</a></td><td>" + counted(study.links) + "</td><td>"
              + (study.runsPerLink == 0 ? std::string("без ограничения") : counted(study.runsPerLink))
              + "</td><td>" + counted(study.sessions) + "</td><td>" + counted(study.verified)
              + "</td><td>" + counted(study.refused) + "</td></tr>\n";
    // Both the create form and the logout form carry the same form token in a hidden field named
    // "form".
    body += "</table>\n<h2>Новое исследование</h2>\n<form method=\"post\" action=\"/collector/studies\">"
            "<input type=\"hidden\" name=\"form\" value=\"" + escaped(formToken) + "\">"
            "<label>Название <input name=\"name\" required maxlength=\"200\"></label> "
            "<label>Ссылок <input name=\"links\" type=\"number\" min=\"1\" max=\"10000\" value=\"1\"></label> "
            "<label>Игр на ссылку (0 — без ограничения) <input name=\"runs\" type=\"number\" min=\"0\" value=\"1\"></label> "
            "<label>Адрес по окончании <input name=\"completion\" type=\"url\"></label> "
            "<button>Создать</button></form>\n"
            "<form method=\"post\" action=\"/collector/logout\"><input type=\"hidden\" name=\"form\" value=\""
          + escaped(formToken) + "\"><button>Выйти</button></form>\n";
    return page("Исследования", body);
}

// The name is URL-encoded once and reused in the CSV, JSON and `data-rows` addresses.
std::string study(const StudySummary& summary, const std::vector<ExportRow>& rows, bool more)
{
    const std::string name = urlEncoded(summary.name);
    std::string body = "<p><a href=\"/collector/\">← Исследования</a></p>\n<p>Проверено: "
                     + counted(summary.verified) + ", отклонено: " + counted(summary.refused)
                     + ", сеансов открыто: " + counted(summary.sessions) + ".</p>\n"
                     + "<p><a href=\"/collector/export.csv?name=" + name + "\">Таблица CSV</a> · "
                     + "<a href=\"/collector/export.json?name=" + name + "\">Таблица JSON</a></p>\n"
                     // The whole table, filled by the view's script from the JSON download.
                     + "<div class=\"toolbar\"><div id=\"filters\" class=\"filters\" role=\"group\" aria-label=\"Статус кода\"></div>"
                       "<div id=\"verdict-filters\" class=\"filters\" role=\"group\" aria-label=\"Вердикт сервера\"></div>"
                       "<label class=\"check\"><input id=\"duplicates-only\" type=\"checkbox\"> только повторы</label></div>\n"
                       "<p id=\"loading\" class=\"note\" role=\"status\"></p>\n"
                       "<div id=\"table-scroll\" class=\"table-scroll\" tabindex=\"0\" hidden data-rows=\"/collector/export.json?name="
                     + name + "\"><table id=\"table\" class=\"study\"><colgroup>"
                       "<col class=\"c-n\"><col class=\"c-line\"><col class=\"c-code\"><col class=\"c-status\"><col class=\"c-num\">"
                       "<col class=\"c-num\"><col class=\"c-date\"><col class=\"c-dup\"><col class=\"c-text\"><col class=\"c-reason\">"
                       "<col class=\"c-link\"><col class=\"c-id\"><col class=\"c-id\"><col class=\"c-session\"><col class=\"c-time\">"
                       "<col class=\"c-time\"><col class=\"c-verdict\"><col class=\"c-refusal\"><col class=\"c-flags\"></colgroup>"
                       "<thead><tr></tr></thead><tbody></tbody></table></div>\n<p id=\"shown\" class=\"note\"></p>\n"
                     + "<div id=\"first-rows\"><table><tr><th>№</th><th>Код</th><th>Результат</th><th>Ссылка</th><th>pid</th>"
                       "<th>PROLIFIC_PID</th><th>Сеанс</th><th>Получен (UTC)</th><th>Время игрока</th>"
                       "<th>Вердикт</th><th>Причина</th><th>Отметки</th></tr>\n";
    // Rows are numbered from 1 in the order given.
    std::size_t line = 0;
    for (const ExportRow& row : rows) {
        const ResultRecord& result = row.result;
        std::string flags;
        // Flags are joined by single spaces and escaped as one text.
        for (const std::string& flag : result.flags)
            flags += (flags.empty() ? "" : " ") + flag;
        // Code, session, verdict and reason are escaped as they are, while result text and both
        // participant ids go through `shown`. The player's time column is filled only when
        // `offsetMinutes` is present, using that offset.
        body += "<tr><td>" + std::to_string(++line) + "</td><td>" + escaped(result.code) + "</td><td>"
              + shown(result.resultText) + "</td><td>" + std::to_string(row.link) + "</td><td>"
              + shown(row.participant.pid) + "</td><td>" + shown(row.participant.prolificPid) + "</td><td>"
              + escaped(result.sessionId) + "</td><td>" + isoTime(result.receivedAtMs) + "</td><td>"
              + (result.offsetMinutes ? isoTime(result.receivedAtMs, *result.offsetMinutes) : std::string()) + "</td><td>"
              + escaped(result.verdict) + "</td><td>" + escaped(result.reason) + "</td><td>" + escaped(flags)
              + "</td></tr>\n";
    }
    body += "</table>\n";
    // The note gives `rows.size()` as the number of rows shown.
    if (more)
        body += "<p>Показаны первые " + std::to_string(rows.size()) + " строк; вся таблица — в загрузке.</p>\n";
    body += "</div>\n";
    // The head adds view.css and the deferred view.js, the page's only script, which the header's
    // policy permits as 'self'.
    return page("Исследование " + resultcoder::displayText(summary.name), body,
                "<link rel=\"stylesheet\" href=\"/collector/view.css\"><script src=\"/collector/view.js\" defer></script>");
}

// Each link goes on its own line inside `pre`, escaped, and this page is the only place they are
// shown.
std::string createdLinks(const std::string& study, const std::vector<std::string>& links)
{
    std::string body = "<p>Ссылки показаны один раз: сервер хранит только их отпечатки. Сохраните их.</p>\n<pre>";
    for (const std::string& link : links)
        body += escaped(link) + "\n";
    body += "</pre>\n<p><a href=\"/collector/\">← Исследования</a></p>\n";
    return page("Исследование " + resultcoder::displayText(study) + " создано", body);
}

// Fixed CSS for the pages, linked as /collector/style.css.
std::string styleSheet()
{
    return "body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse}"
           "td,th{border:1px solid #ccc;padding:.2em .5em;text-align:left}th{background:#eee}"
           ".fault{color:#a00}label{margin-right:1em}pre{background:#f6f6f6;padding:1em}"
           ".toolbar{display:flex;gap:1em;flex-wrap:wrap;align-items:center}.note{color:#555}"
           // The view's table (view.css) sets its own cells.
           ".table-scroll td,.table-scroll th{border:0;border-bottom:1px solid #eef1f4}\n";
}

} // namespace brindova::server::pages
