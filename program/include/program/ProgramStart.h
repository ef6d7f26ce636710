#pragma once

#include <memory>

class QApplication;
class QTranslator;

namespace brindova {

// The name the desktop entry, the metainfo and the window system know the game by.
inline constexpr const char* applicationId = "org.brindova.brindova";

// Makes the program's QApplication, known to the window system as the game of the desktop entry
// `applicationId`. Where there is no screen to open, it ends the program with a failure status and
// one line on standard error that says what is missing and how to play without a screen, in
// place of Qt's own abort.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

// Qt's own texts in Russian (the text box's menu, the message box's buttons), as the game's are;
// null where Debian's Qt translations are not installed, and Qt then speaks English.
std::unique_ptr<QTranslator> qtTranslationsInRussian();

} // namespace brindova
