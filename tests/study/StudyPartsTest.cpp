// The study link as the program reads it, and the results kept for a later start.
#include "study/PendingResults.h"
#include "study/StudyLink.h"
#include "testsupport/ScratchFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brindova::test {

namespace {

const QString token = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_xy");

struct LinkCase {
    const char* text;
    const char* origin; // empty: no study link
};

} // namespace

TEST(StudyLinkTest, ReadsTheServersLinksAndNothingElse)
{
    const LinkCase cases[] = {
        {"http://127.0.0.1:8080/play/TOKEN", "http://127.0.0.1:8080"},
        {"https://results.example.org/play/TOKEN?pid=7", "https://results.example.org"},
        {"  brindova:https://results.example.org/play/TOKEN\n", "https://results.example.org"},
        {"https://results.example.org/play/TOKEN/", "https://results.example.org"},
        {"ftp://results.example.org/play/TOKEN", ""},
        {"file:///play/TOKEN", ""},
        {"https://user:secret@results.example.org/play/TOKEN", ""},
        {"https://results.example.org/collector/TOKEN", ""},
        {"https://results.example.org/play/short", ""},
        {"https://results.example.org/play/TOKEN/../x", ""},
        {"https://results.example.org/play/TOK%20EN", ""},
        {"brindova:", ""},
        {"", ""},
    };
    for (const LinkCase& c : cases) {
        QString text = QString::fromUtf8(c.text);
        text.replace(QStringLiteral("TOKEN"), token);
        const std::optional<StudyLink> link = readStudyLink(text);
        SCOPED_TRACE(c.text);
        if (*c.origin == '\0') {
            EXPECT_FALSE(link.has_value());
            continue;
        }
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->origin.toString().toStdString(), c.origin);
        EXPECT_EQ(link->token, token);
    }
}

TEST(StudyLinkTest, KeepsTheParticipantIdsOfTheQueryAndNoOtherWords)
{
    const auto link = readStudyLink(QStringLiteral("https://r.example.org/play/%1?pid=p%2011&PROLIFIC_PID=5f&STUDY_ID=s1"
                                                   "&SESSION_ID=x&other=y")
                                        .arg(token));
    ASSERT_TRUE(link.has_value());
    const std::vector<std::pair<QString, QString>> expected{
        {"pid", "p 11"}, {"PROLIFIC_PID", "5f"}, {"STUDY_ID", "s1"}, {"SESSION_ID", "x"}};
    EXPECT_EQ(link->participant, expected);
}

TEST(PendingResultsTest, KeepsEachSessionsResultUntilForgottenAndPassesOverStrangeFiles)
{
    ScratchFolder scratch("pending");
    const QString folder = QString::fromStdString((scratch.path() / "pending").string());
    PendingResults pending(folder);
    EXPECT_TRUE(pending.all().empty()) << "no folder yet";

    const QByteArray first = R"({"session":"s-1","log":{"events":[[0,"formLoad",0,0.5]]},"offsetMinutes":60})";
    const QByteArray second = R"({"session":"s_2","log":{},"offsetMinutes":0})";
    ASSERT_TRUE(pending.keep({"s-1", QUrl("http://127.0.0.1:9/"), first}));
    ASSERT_TRUE(pending.keep({"s_2", QUrl("https://r.example.org"), second}));
    // Kept again (the window closed after the first try): one file still, the newer text.
    ASSERT_TRUE(pending.keep({"s_2", QUrl("https://r.example.org"), second}));
    EXPECT_FALSE(pending.keep({"../escape", QUrl("https://r.example.org"), second})) << "a session id is a file name";

    // Files no game wrote: another session's text under a name, no JSON, a session id unlike ours.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("s-3.json", R"({"origin":"http://127.0.0.1:9","submission":{"session":"s-1"}})");
    write("s-4.json", "not json");
    write("s 5.json", R"({"origin":"http://127.0.0.1:9","submission":{"session":"s 5"}})");
    write("s-6.json", R"({"origin":"file:///etc","submission":{"session":"s-6"}})");

    std::vector<PendingResult> kept = pending.all();
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.session < b.session; });
    EXPECT_EQ(kept[0].session, "s-1");
    EXPECT_EQ(kept[0].origin, QUrl("http://127.0.0.1:9/"));
    EXPECT_EQ(QJsonDocument::fromJson(kept[0].submission), QJsonDocument::fromJson(first));
    EXPECT_EQ(kept[1].session, "s_2");
    EXPECT_EQ(QFile::permissions(folder + "/s-1.json") & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});

    pending.forget("s-1");
    kept = pending.all();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].session, "s_2");
}

} // namespace brindova::test
