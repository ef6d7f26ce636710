/*
 * Checks that Qt's own widget texts come out in Russian. With the translator from
 * qtTranslationsInRussian installed, a read-only line edit's standard context menu must offer
 * "Копировать" and no entry holding the English "Copy" or "Select". A null translator fails the
 * test at once, since nothing else could then be checked.
 */
#include "program/ProgramStart.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace brindova::test {
namespace {

TEST(QtTextsTest, AreRussianInTheResultBoxMenu)
{
    const std::unique_ptr<QTranslator> russian = qtTranslationsInRussian();
    ASSERT_NE(russian, nullptr) << "Qt's translations are not installed (qt6-translations-l10n)";
    QApplication::installTranslator(russian.get());
    QLineEdit box(QStringLiteral("823C0-R19A8-71VRV-APDTS"));
    box.setReadOnly(true);
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QApplication::removeTranslator(russian.get());

    QStringList texts;
    // Each text is cut at its tab, which drops the shortcut, and loses its '&' mnemonic marks, so
    // "Копировать" compares as a whole word.
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(QStringLiteral(", ")).toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QLatin1String("Copy")) || text.contains(QLatin1String("Select"))) << text.toStdString();
}

} // namespace
} // namespace brindova::test
