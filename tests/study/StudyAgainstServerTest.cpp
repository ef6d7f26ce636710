// The game in a study against a real results server on loopback: whole games played by the
// scripted program (study_scripted_game) at a human pace in real time, since the server refuses
// a game whose log is longer than the time its session has been open.
#include "study/PendingResults.h"
#include "testsupport/ScratchFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace brindova::test {

namespace {

using namespace std::chrono_literals;

const QString server = QStringLiteral(BRINDOVA_RESULTS_SERVER);
const QString scriptedGame = QStringLiteral(BRINDOVA_STUDY_SCRIPTED_GAME);

// Runs a command to its end (at most `deadline`) and gives its standard output.
QString run(const QString& program, const QStringList& arguments, std::chrono::milliseconds deadline = 30s)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(static_cast<int>(deadline.count()))) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Waits, the event loop running, until `done` holds or the deadline passes.
template <class Done>
bool waitFor(Done done, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done() && std::chrono::steady_clock::now() < end)
        QTest::qWait(20);
    return done();
}

// A results server of the test's own: its data folder, one study of single-run links, and
// `brindova-results serve` on a port of the system's choosing (or the one it had before a restart).
class ResultsServer {
public:
    explicit ResultsServer(int links) : m_data(m_folder.path() / "data")
    {
        run(server, {"init", "--data", dataFolder()});
        for (const QString& line : run(server, {"study", "create", "--data", dataFolder(), "--links", QString::number(links), "class"})
                                       .split('\n', Qt::SkipEmptyParts))
            m_tokens.push_back(line.section(QStringLiteral("/play/"), 1));
        start(0);
    }
    ~ResultsServer() { stop(); }

    void start(int port)
    {
        m_serve = std::make_unique<QProcess>();
        m_serve->start(server, {"serve", "--data", dataFolder(), "--listen", QStringLiteral("127.0.0.1:%1").arg(port)});
        static const QRegularExpression serving(QStringLiteral("serving on http://127\\.0\\.0\\.1:(\\d+)/"));
        QString said;
        ASSERT_TRUE(waitFor([&] { return serving.match(said += QString::fromUtf8(m_serve->readAllStandardOutput())).hasMatch(); }, 20s))
            << said.toStdString() << m_serve->readAllStandardError().toStdString();
        m_port = serving.match(said).captured(1).toInt();
    }
    void stop()
    {
        if (!m_serve)
            return;
        m_serve->terminate();
        m_serve->waitForFinished(10000);
        m_serve.reset();
    }

    QString link(int index) const { return QStringLiteral("http://127.0.0.1:%1/play/%2").arg(m_port).arg(m_tokens.at(index)); }
    int port() const { return m_port; }
    QString dataFolder() const { return QString::fromStdString(m_data.string()); }
    QJsonArray exported() const
    {
        return QJsonDocument::fromJson(run(server, {"export", "--data", dataFolder(), "--study", "class", "--json"}).toUtf8()).array();
    }

private:
    ScratchFolder m_folder{"study-server"};
    std::filesystem::path m_data;
    std::vector<QString> m_tokens;
    std::unique_ptr<QProcess> m_serve;
    int m_port = 0;
};

// One run of the scripted game, its output read as it comes.
class ScriptedRun {
public:
    explicit ScriptedRun(const QStringList& arguments)
    {
        m_process.start(scriptedGame, arguments);
    }
    bool said(const QString& line)
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.contains(line);
    }
    bool finished() { return m_process.state() == QProcess::NotRunning; }
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // What its result line says: "acknowledged CODE" or "kept CODE".
    QString result()
    {
        static const QRegularExpression line(QStringLiteral("result (\\w+ \\S+)"));
        return line.match(output()).captured(1);
    }

private:
    QProcess m_process;
    QString m_output;
};

QJsonObject rowOf(const QJsonArray& rows, const QString& code)
{
    for (const QJsonValue& row : rows)
        if (row.toObject().value(QStringLiteral("code")).toString() == code)
            return row.toObject();
    return {};
}

} // namespace

// Two whole games at once, each with a server of its own. The first finds its server at the end:
// its result box shows the server's signed code, which the export holds as verified. The second's
// server is gone by its end: the box keeps the game's own code and the log is kept; the next start,
// with the server back, sends it, and the start after that has nothing left to send. A single-run
// link used is refused with the server's message.
TEST(StudyAgainstServer, SignedCodeAtTheEndOrTheLogSentOnceAtTheNextStart)
{
    ResultsServer reached(1);
    ResultsServer refused(1);
    ScratchFolder pendingA("study-pending"), pendingB("study-pending");
    const QString keptA = QString::fromStdString(pendingA.path().string());
    const QString keptB = QString::fromStdString(pendingB.path().string());

    ScriptedRun gameA({"play", reached.link(0), keptA});
    ScriptedRun gameB({"play", refused.link(0), keptB});
    ASSERT_TRUE(waitFor([&] { return gameB.said("opened") || gameB.finished(); }, 30s)) << gameB.errors().toStdString();
    ASSERT_TRUE(gameB.said("opened")) << gameB.output().toStdString() << gameB.errors().toStdString();
    const int portB = refused.port();
    refused.stop();

    // A game lasts its intro skipped, the countdown and the 90-second clock.
    ASSERT_TRUE(waitFor([&] { return gameA.finished() && gameB.finished(); }, 240s));
    const QString resultA = gameA.result();
    ASSERT_TRUE(resultA.startsWith("acknowledged ")) << gameA.output().toStdString() << gameA.errors().toStdString();
    const QString codeA = resultA.section(' ', 1);
    const QJsonObject rowA = rowOf(reached.exported(), codeA);
    EXPECT_EQ(rowA.value("verdict").toString(), "verified") << "the code shown, " << codeA.toStdString() << ", is no verified row";
    EXPECT_EQ(rowA.value("status").toString(), "signed");
    EXPECT_TRUE(QDir(keptA).isEmpty()) << "an acknowledged result is kept";

    const QString resultB = gameB.result();
    ASSERT_TRUE(resultB.startsWith("kept ")) << gameB.output().toStdString() << gameB.errors().toStdString();
    EXPECT_EQ(QDir(keptB).entryList(QDir::Files).size(), 1);

    // Beside it, a result of a session the server does not know (its study deleted meanwhile):
    // answered, it is dropped, not sent at every start for ever.
    PendingResults(keptB).keep({"unknown-session", QUrl(QStringLiteral("http://127.0.0.1:%1").arg(portB)),
                                R"({"session":"unknown-session","log":{},"offsetMinutes":0})"});
    refused.start(portB);
    ScriptedRun secondStart({"send", keptB});
    ASSERT_TRUE(waitFor([&] { return secondStart.finished(); }, 60s));
    EXPECT_TRUE(secondStart.said("sent 2, kept 0")) << secondStart.output().toStdString() << secondStart.errors().toStdString();
    const QJsonArray rowsB = refused.exported();
    ASSERT_EQ(rowsB.size(), 1);
    EXPECT_EQ(rowsB[0].toObject().value("verdict").toString(), "verified") << QJsonDocument(rowsB[0].toObject()).toJson().toStdString();
    EXPECT_EQ(rowsB[0].toObject().value("status").toString(), "signed");

    ScriptedRun thirdStart({"send", keptB});
    ASSERT_TRUE(waitFor([&] { return thirdStart.finished(); }, 30s));
    EXPECT_EQ(thirdStart.output(), "sent 0, kept 0\n") << "a result was sent twice";
    EXPECT_EQ(refused.exported().size(), 1);

    // The link was for one run: opened again, it is refused with the server's message, no game.
    ScriptedRun again({"play", reached.link(0), keptA});
    ASSERT_TRUE(waitFor([&] { return again.finished(); }, 30s));
    EXPECT_TRUE(again.said("message: ")) << again.output().toStdString();
    EXPECT_FALSE(again.said("opened"));
    EXPECT_EQ(reached.exported().size(), 1);
}

} // namespace brindova::test

// The processes are watched through Qt's event loop, which needs its application.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
