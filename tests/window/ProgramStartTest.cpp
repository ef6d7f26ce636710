/*
 * Checks where the program first places its window and that Qt's own menu texts appear in Russian.
 * The frame cases are a table of screens, each run through openingFrame. The menu case installs
 * Qt's Russian translator, has a read-only line edit build its standard context menu, and reads
 * the action texts.
 */
#include "window/ProgramStart.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace brindova::test {
namespace {

// One case: the screen's available area, the frame's full size, and the rectangle the frame should
// get.
struct Opening {
    const char* screen;
    QRect available;
    QSize frame;
    QRect expected;
};

TEST(OpeningFrame, IsCentredAndKeepsTheTitleBarOnScreensTooSmall)
{
    const QSize window(743, 618); // the client area with a window manager's frame and title bar
    // Worked case: on 1024 x 768, x = (1024 − 743) / 2 = 140 and y = 75. On 800 x 600 the frame is
    // too tall, so y stays 0. Too narrow keeps x at the area's left edge.
    const Opening cases[] = {
        {"1024 x 768", QRect(0, 0, 1024, 768), window, QRect(140, 75, 743, 618)},
        {"1920 x 1080 with a panel on top", QRect(0, 32, 1920, 1048), window, QRect(588, 247, 743, 618)},
        {"800 x 600: too low", QRect(0, 0, 800, 600), window, QRect(28, 0, 743, 618)},
        {"640 x 480: too narrow and too low", QRect(0, 0, 640, 480), window, QRect(0, 0, 743, 618)},
        {"the second screen, right of the first", QRect(1024, 0, 1280, 1024), window, QRect(1292, 203, 743, 618)},
        {"640 x 480 with a panel on the left", QRect(48, 0, 592, 480), window, QRect(48, 0, 743, 618)},
    };
    for (const Opening& opening : cases) {
        // Names the failing screen in the report.
        SCOPED_TRACE(opening.screen);
        EXPECT_EQ(openingFrame(opening.frame, opening.available), opening.expected);
    }
}

TEST(QtTexts, AreRussianInTheResultBoxMenu)
{
    const std::unique_ptr<QTranslator> russian = qtTranslationsInRussian();
    ASSERT_NE(russian, nullptr) << "Qt's translations are not installed (qt6-translations-l10n)";
    QApplication::installTranslator(russian.get());
    QLineEdit box(QStringLiteral("823C0-R19A8-71VRV-APDTS"));
    box.setReadOnly(true);
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    // The menu is already built, so removing the translator here leaves its texts Russian.
    QApplication::removeTranslator(russian.get());

    QStringList texts;
    // Drops the shortcut after the tab and the mnemonic ampersands, comparing the text as shown.
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(QStringLiteral(", ")).toStdString();
    // No entry may stay in English.
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QLatin1String("Copy")) || text.contains(QLatin1String("Select"))) << text.toStdString();
}

} // namespace
} // namespace brindova::test
