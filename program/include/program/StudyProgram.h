#pragma once

#include "program/GameProgram.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace brindova {

class PendingResults;
class ResultsServerClient;
class StudyGame;
struct StudyLink;

// The study link the program was started with: `--study LINK`, or the link alone as the desktop
// entry hands over a brindova: link it was opened with. None without one; `fault` says what is
// wrong with one that is no study link.
std::optional<StudyLink> studyLinkOf(const QStringList& arguments, QString& fault);

// Plays the one game of a run in a study. The session is opened first, with the event loop
// running (the window thread never waits on the network); then the game is played as playGame
// plays it, its random source started from the session's seed, every event recorded on its way
// in, the log sent at game over and the server's signed code put in the result box when it comes.
// A link the server refuses (used up, unknown), or a server out of reach, ends the run with the
// message that says so, before any game. `whenShown` runs once the window is on screen.
int playGameInStudy(const GameParts& parts, const StudyLink& link, ResultsServerClient& server, PendingResults& pending,
                    const std::function<void(Form1&, const StudyGame&)>& whenShown = {});

} // namespace brindova
