// brindova-trace: plays the game headless on a virtual clock. Reads a script of events on
// standard input, one command a line, and writes the trace of everything the game does on
// standard output. Exit status: 0 at the end of the input, 2 for a line that is no command (or
// longer than a command could be) or that would move the clock past its end, 3 when the game
// fails. The result code is made as the game makes it, so it carries today's date and is signed
// with the key named by BRINDOVA_RESULT_KEY_FILE, if that is set; a setting that cannot sign is a
// fault of the game before the first line is read, as the game refuses to start with it.
#include "core/ResultCoder.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Key.h"
#include "sim/JsonText.h"
#include "sim/ScriptReader.h"
#include "sim/TraceSession.h"

#include <exception>
#include <iostream>
#include <string>

int main()
{
    using namespace brindova;
    std::ios::sync_with_stdio(false);
    try {
        // As the game does: a key setting that cannot sign would lose the result at game over.
        resultcoder::checkKeySetting();
        ResultCoderFactoryOf<resultcoder::Coder> resultCoders;
        TraceSession session(std::cout, resultCoders);
        std::string line;
        while (nextScriptLine(std::cin, line)) {
            switch (session.handleLine(line)) {
            case TraceSession::Outcome::Continue: break;
            case TraceSession::Outcome::BadInput: return 2;
            case TraceSession::Outcome::Fault: return 3;
            }
        }
    } catch (const std::exception& error) {
        std::cout << "0 error " << jsonQuoted(error.what()) << std::endl;
        return 3;
    }
    return 0;
}
