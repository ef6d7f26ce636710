#include "ScreenReaderTexts.h"

#include <QWidget>

#include <array>
#include <stdexcept>

namespace brindova {

namespace {

struct Word {
    const char* text;
    bool feminine;
};

// By shape number: 0 circle, 1 square, 2 star, 3 triangle.
const std::array<Word, shapeCount> shapeWords{{
    {"круг", false},
    {"квадрат", false},
    {"звезда", true},
    {"треугольник", false},
}};

// By colour number, in the masculine and the feminine: 0 blue, 1 green, 2 red, 3 yellow.
const std::array<std::array<const char*, 2>, colorCount> colorWords{{
    {"синий", "синяя"},
    {"зелёный", "зелёная"},
    {"красный", "красная"},
    {"жёлтый", "жёлтая"},
}};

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
    if (!name.isEmpty())
        widget.setAccessibleName(name);
    widget.setAccessibleDescription(description);
}

} // namespace

QString figureName(FigureCode code)
{
    const Word& shape = shapeWords.at(static_cast<std::size_t>(shapeOf(code)));
    const char* color = colorWords.at(static_cast<std::size_t>(colorOf(code))).at(shape.feminine ? 1 : 0);
    return QString::fromUtf8(color) + QLatin1Char(' ') + QString::fromUtf8(shape.text);
}

void describeForScreenReaders(QWidget& window)
{
    window.setAccessibleDescription(QStringLiteral(
        "Игра на память. Пробел или Escape пропускают заставку; Пробел или Enter нажимают кнопку «Вопрос»; "
        "в сетке ответов стрелки выбирают фигуру, Пробел или Enter отвечают ею."));
    describe(window, QStringLiteral("Label4"), QStringLiteral("Пропустить заставку"), QStringLiteral("Пробел или Escape"));
    describe(window, QStringLiteral("Label3"), {}, QStringLiteral("Обратный отсчёт до начала игры"));
    describe(window, QStringLiteral("Label2"), {}, QStringLiteral("Осталось секунд"));
    describe(window, QStringLiteral("trueans"), {}, QStringLiteral("Счёт: правильно отвеченные раунды"));
    describe(window, QStringLiteral("Label1"), {}, QStringLiteral("Вопрос раунда"));
    describe(window, QStringLiteral("Command1"), QStringLiteral("Вопрос"),
             QStringLiteral("Показывает вопрос раунда; Пробел или Enter"));
    describe(window, QStringLiteral("Frame1"), QStringLiteral("Сетка ответов"),
             QStringLiteral("Шестнадцать фигур: в каждом столбце один цвет, в каждой строке одна форма"));
    for (FigureCode code = 0; code < figureCodeCount; ++code) {
        describe(window, QStringLiteral("Image1(%1)").arg(code), figureName(code),
                 QStringLiteral("Ответ; стрелки выбирают фигуру, Пробел или Enter отвечают"));
    }
    describe(window, QStringLiteral("Text1"), QStringLiteral("Код результата"),
             QStringLiteral("Код результата игры; его можно выделить и скопировать"));
}

} // namespace brindova
