/*
 * Gives the window's controls their accessible names and descriptions from the layout's text
 * tables. Each control is found by its object name, and a missing control throws std::logic_error.
 */
#include "ScreenReaderTexts.h"

#include "layout/PlayerTexts.h"

#include <QWidget>

#include <stdexcept>
#include <string_view>

namespace brindova {

namespace {

QString fromUtf8(std::string_view text)
{
    // The explicit size is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget& controlNamed(QWidget& window, const QString& name)
{
    auto* control = window.findChild<QWidget*>(name);
    if (!control)
        throw std::logic_error("the window has no control " + name.toStdString());
    return *control;
}

void describe(QWidget& window, const QString& control, const QString& name, const QString& description)
{
    QWidget& widget = controlNamed(window, control);
    // An empty name leaves the control's accessible name as it was, so a label is still read by
    // its caption.
    if (!name.isEmpty())
        widget.setAccessibleName(name);
    widget.setAccessibleDescription(description);
}

} // namespace

QString figureName(FigureCode code)
{
    return QString::fromStdString(layout::figureName(code));
}

// The texts are the page's too (layout/PlayerTexts.h).
void describeForScreenReaders(QWidget& window)
{
    window.setAccessibleDescription(fromUtf8(layout::windowDescription));
    for (const layout::AccessibleText& text : layout::accessibleTexts)
        describe(window, fromUtf8(text.control), fromUtf8(text.name), fromUtf8(text.description));
    for (FigureCode code = 0; code < figureCodeCount; ++code)
        describe(window, QStringLiteral("Image1(%1)").arg(code), figureName(code), fromUtf8(layout::answerImageDescription));
}

} // namespace brindova
