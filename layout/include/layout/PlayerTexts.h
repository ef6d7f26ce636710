#pragma once

#include "core/ExplainedFault.h"
#include "core/FigureCode.h"
#include "core/InternalFault.h"

#include <array>
#include <exception>
#include <string>
#include <string_view>

namespace brindova::layout {

// The Russian texts both windows give the player beyond the game's own captions: the names and
// descriptions a screen reader reads, and the message of a fault that stops the game.

// The figure as a player would say it: "синий круг", "жёлтая звезда".
inline std::string figureName(FigureCode code)
{
    struct Word {
        std::string_view text;
        bool feminine;
    };
    // By shape number: 0 circle, 1 square, 2 star, 3 triangle.
    constexpr std::array<Word, shapeCount> shapes{{
        {"круг", false},
        {"квадрат", false},
        {"звезда", true},
        {"треугольник", false},
    }};
    // By colour number, in the masculine and the feminine: 0 blue, 1 green, 2 red, 3 yellow.
    constexpr std::array<std::array<std::string_view, 2>, colorCount> colors{{
        {"синий", "синяя"},
        {"зелёный", "зелёная"},
        {"красный", "красная"},
        {"жёлтый", "жёлтая"},
    }};
    const Word& shape = shapes.at(static_cast<std::size_t>(shapeOf(code)));
    const std::string_view color = colors.at(static_cast<std::size_t>(colorOf(code))).at(shape.feminine ? 1 : 0);
    return std::string(color) + ' ' + std::string(shape.text);
}

inline constexpr std::string_view windowDescription =
    "Игра на память. Пробел или Escape пропускают заставку; Пробел или Enter нажимают кнопку «Вопрос»; "
    "в сетке ответов стрелки выбирают фигуру, Пробел или Enter отвечают ею.";

// A control's name and description for a screen reader. An empty name leaves the control its
// caption as its name, so that the clock, the score and the question are read as they stand, and a
// control is called what it shows ("SKIP", «Вопрос»): a name that does not hold the visible text
// leaves a player who speaks the visible text to voice control, or who sees it, at a loss.
struct AccessibleText {
    std::string_view control;
    std::string_view name;
    std::string_view description;
};

inline constexpr std::array<AccessibleText, 8> accessibleTexts{{
    {"Label4", "", "Пропустить заставку: Пробел или Escape"},
    {"Label3", "", "Обратный отсчёт до начала игры"},
    {"Label2", "", "Осталось секунд"},
    {"trueans", "", "Счёт: правильно отвеченные раунды"},
    {"Label1", "", "Вопрос раунда"},
    {"Command1", "", "Показывает вопрос раунда; Пробел или Enter"},
    {"Frame1", "Сетка ответов", "Шестнадцать фигур: в каждом столбце один цвет, в каждой строке одна форма"},
    {"Text1", "Код результата", "Код результата игры; его можно выделить и скопировать"},
}};

// Every answer image Image1(code) is named figureName(code) and described so.
inline constexpr std::string_view answerImageDescription = "Ответ; стрелки выбирают фигуру, Пробел или Enter отвечают";

// The heading of the message that tells the player which fault stopped the game.
inline constexpr std::string_view faultHeading = "Игра остановлена из-за ошибки:";

// The player's text for an error: an ExplainedFault as it stands; any other error named in Russian
// by its kind, its own (English) message following in parentheses.
inline std::string describedForPlayer(const std::exception& error)
{
    if (dynamic_cast<const ExplainedFault*>(&error))
        return error.what();
    if (dynamic_cast<const InternalFault*>(&error))
        return ExplainedFault("внутренняя ошибка игры", error.what()).what();
    return ExplainedFault("непредвиденная ошибка", error.what()).what();
}

// The player's text for something thrown that is no std::exception.
inline constexpr std::string_view unknownFault = "непредвиденная ошибка";

} // namespace brindova::layout
