/*
 * Tests RoundGenerator::question by scripting its draws and checking the row, the shape and colour
 * keys, the question text and the reseeds recorded. Each draw is scripted with its bound: first a
 * type out of ten, then a figure code out of sixteen per slot, then positions, shapes and colours.
 * The traces show that a figure's code is its colour times 4 plus its shape. A property test runs
 * many rounds from a real seeded source. A last test checks the core's question table against the
 * tests' own rules.
 */
#include "CoreHarness.h"

#include "core/MixingRandomSource.h"
#include "core/RoundGenerator.h"
#include "testsupport/GameRules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brindova::test {
namespace {

bool isReseed(const RecordedOperation& operation)
{
    return operation.kind == RecordedOperation::Kind::Reseed;
}

// One scripted round and what it must leave in the state; reseeds counts the Reseed operations
// recorded during it.
struct WorkedExample {
    int figureCount;
    int questionType;
    std::vector<int> fill;
    std::vector<std::pair<int, int>> drawsAfterFill;  // (value, n)
    std::array<int, 6> figures;                       // slots past figureCount stay -1
    std::string shapeKey;
    std::string colorKey;
    std::string questionText;
    int reseeds;
};

// Runs question() on a row whose old slots hold -1, with the draws given.
void generate(CoreHarness& harness, int figureCount, int questionType, const std::vector<int>& fill,
              const std::vector<std::pair<int, int>>& drawsAfterFill)
{
    harness.state.figureCount = static_cast<std::int16_t>(figureCount);
    // Old slots hold -1 so that the row shows which slots question() wrote.
    harness.state.figures.fill(-1);
    harness.random.feed({{questionType, 10}});
    for (int code : fill)
        harness.random.feed({{code, 16}});
    for (const auto& draw : drawsAfterFill)
        harness.random.feed({draw});
    RoundGenerator(harness.context()).question();
    // Too few scripted draws would already throw from nextUniform, so this checks the other way:
    // every scripted draw was used.
    EXPECT_TRUE(harness.random.exhausted()) << "question() drew fewer values than scripted";
}

TEST(RoundGeneratorTest, WorkedExamplesComeOutExactly)
{
    // In the first example, position 2 is drawn, then shape 3 and colour 1 give code 1 * 4 + 3 = 7
    // in slot 2. The second position comes out as 2 again, so it is drawn once more, as 0, and
    // shape 1 with colour 0 give 1 in slot 0. That makes three position draws and three reseeds.
    // Type 2 asks shapes only, so the colour key is 5 at both steps.
    const std::vector<WorkedExample> examples{
        {4, 2, {9, 2, 14, 7}, {{2, 4}, {3, 4}, {1, 4}, {2, 4}, {0, 4}, {1, 4}, {0, 4}},
         {1, 2, 7, 7, -1, -1}, "31", "55", "Формы третьей и первой фигур", 3},
        {5, 0, {4, 0, 11, 15, 6}, {{0, 5}, {2, 4}, {3, 4}, {3, 5}, {0, 4}, {1, 4}},
         {14, 0, 11, 4, 6, -1}, "50", "35", "Первой — цвет, Четвёртая — форма", 2},
        {4, 8, {0, 0, 0, 0}, {{1, 4}, {0, 4}, {2, 4}, {2, 4}, {0, 4}, {3, 4}, {3, 4}, {1, 4}},
         {7, 12, 10, 1, -1, -1}, "1203", "5555", "Формы фигур в обратном порядке.", 0},
        {6, 1, {3, 3, 3, 3, 3, 3}, {{4, 6}, {2, 4}, {0, 4}},
         {3, 3, 3, 3, 2, 3}, "2", "0", "Пятая фигура?", 0},
        {5, 6, {5, 5, 5, 5, 5}, {{2, 5}, {1, 4}, {3, 4}, {4, 5}, {0, 4}, {2, 4}},
         {5, 5, 13, 5, 8, -1}, "10", "32", "Третья и Пятая фигуры?", 2},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE("type " + std::to_string(example.questionType));
        CoreHarness harness;
        generate(harness, example.figureCount, example.questionType, example.fill, example.drawsAfterFill);
        // Type 8 draws from slot 3 back to slot 0: the pairs (1,0), (2,2), (0,3), (3,1) give codes
        // 1, 10, 12, 7, so the row reads 7, 12, 10, 1. Its shape key 1203 follows the drawing
        // order.
        EXPECT_EQ(harness.state.figures, example.figures);
        EXPECT_EQ(harness.state.shapeKey, example.shapeKey);
        EXPECT_EQ(harness.state.colorKey, example.colorKey);
        EXPECT_EQ(harness.state.questionText, example.questionText);
        const std::vector<RecordedOperation> operations = harness.record.operations();
        EXPECT_EQ(std::count_if(operations.begin(), operations.end(), isReseed), example.reseeds);
    }
}

TEST(RoundGeneratorTest, HidesTheGridFirstAndStartsTheRevealLast)
{
    CoreHarness harness;
    // Both start nonzero so the test sees question() reset them.
    harness.state.answerStep = 3;
    harness.state.revealFrame = 4;
    generate(harness, 4, 4, {0, 1, 2, 3}, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {0, 4}, {0, 4}, {1, 4}, {1, 4}});
    // Frame1 is hidden before anything else and timer1(0) starts the reveal last; type 4 records
    // no reseed.
    EXPECT_EQ(harness.take(), (std::vector<RecordedOperation>{recorded::hide(Control::Frame1), recorded::interval(timer1(0), 30)}));
    EXPECT_EQ(harness.state.answerStep, 0);
    EXPECT_EQ(harness.state.revealFrame, 0);
    // Type 4 redraws every slot from left to right; the colours of the eight pairs are 1, 3, 0, 1.
    EXPECT_EQ(harness.state.colorKey, "1301");
    EXPECT_EQ(harness.state.questionText, "Цвета фигур по порядку");
}

// Every position draw of the two-position types is preceded by a reseed, repeated ones too;
// the one position of type 1 and the draws of the other types are not.
TEST(RoundGeneratorTest, ReseedsBeforeEveryPositionDrawOfTheTwoPositionTypes)
{
    for (int type : {0, 2, 3, 6, 7}) {
        SCOPED_TRACE("type " + std::to_string(type));
        CoreHarness harness;
        // The position draws are 1, then 1, 1 and 3 after the first shape and colour. Each repeat
        // is drawn again until another slot comes, which gives four position draws and four
        // reseeds.
        generate(harness, 4, type, {0, 0, 0, 0}, {{1, 4}, {0, 4}, {0, 4}, {1, 4}, {1, 4}, {3, 4}, {2, 4}, {2, 4}});
        const std::vector<RecordedOperation> operations = harness.take();
        const RecordedOperation reseed = recorded::reseed(FixedTimeOfDay::tenInTheMorning);
        EXPECT_EQ(std::count(operations.begin(), operations.end(), reseed), 4);
        ASSERT_GE(operations.size(), 2U);
        EXPECT_EQ(operations.front(), recorded::hide(Control::Frame1));
        // The first reseed comes straight after the grid is hidden.
        EXPECT_EQ(operations.at(1), reseed);
    }
}

TEST(RoundGeneratorTest, LastPositionOfSixFiguresNamesTheSixth)
{
    CoreHarness harness;
    // Position 5 of 6 is the sixth slot; shape 3 and colour 2 give code 2 * 4 + 3 = 11.
    generate(harness, 6, 1, {0, 0, 0, 0, 0, 0}, {{5, 6}, {3, 4}, {2, 4}});
    EXPECT_EQ(harness.state.questionText, "Шестая фигура?");
    EXPECT_EQ(harness.state.figures[5], 11);
    EXPECT_EQ(harness.state.shapeKey, "3");
    EXPECT_EQ(harness.state.colorKey, "2");
}

TEST(RoundGeneratorTest, OrdinalWordsTakeTheFormOfTheirQuestion)
{
    struct Case {
        int type;
        int first;
        int second;
        std::string text;
    };
    const std::vector<Case> cases{
        {6, 0, 3, "Первая и Четвёртая фигуры?"},
        {0, 0, 1, "Первой — цвет, Вторая — форма"},
        {7, 0, 5, "Первой — форма, Шестая — цвет"},
        {7, 4, 2, "Пятая — форма, Третья — цвет"},
        {2, 3, 0, "Формы четвёртой и первой фигур"},
        {3, 5, 0, "Цвета шестой и первой фигур"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CoreHarness harness;
        // In every case the second position differs from the first, so no repeat draw is needed.
        // Which form each ordinal word takes depends on the type as well as the position.
        generate(harness, 6, c.type, {0, 0, 0, 0, 0, 0}, {{c.first, 6}, {1, 4}, {2, 4}, {c.second, 6}, {3, 4}, {0, 4}});
        EXPECT_EQ(harness.state.questionText, c.text);
    }
}

TEST(RoundGeneratorTest, TypeSevenAsksTheShapeOfTheFirstAndTheColourOfTheSecond)
{
    CoreHarness harness;
    // Slot 3 gets shape 2 and colour 1, code 6; slot 1 gets shape 0 and colour 3, code 12. In each
    // key, 5 marks the feature that step does not ask.
    generate(harness, 4, 7, {0, 0, 0, 0}, {{3, 4}, {2, 4}, {1, 4}, {1, 4}, {0, 4}, {3, 4}});
    EXPECT_EQ(harness.state.shapeKey, "25");
    EXPECT_EQ(harness.state.colorKey, "53");
    EXPECT_EQ(harness.state.figures[3], 6);
    EXPECT_EQ(harness.state.figures[1], 12);
}

// Rounds drawn from the real random source always keep the promises the answer judge relies on.
TEST(RoundGeneratorPropertiesTest, EveryRoundHasAnswerableKeysAndDistinctPositions)
{
    CoreHarness harness;
    MixingRandomSource source(2024);
    GameRandom random(source, harness.timeOfDay);
    // Built on a real source seeded 2024 instead of the scripted one, so harness.random is never
    // drawn from.
    RoundGenerator generator(GameContext{harness.state, harness.window, harness.players, random});
    const std::vector<std::string> nominative{"Первая", "Вторая", "Третья", "Четвёртая", "Пятая", "Шестая"};
    auto positionNamed = [&](const std::string& word) {
        // A word not in the list gives 6, which fails the range checks below for any row.
        return static_cast<int>(std::find(nominative.begin(), nominative.end(), word) - nominative.begin());
    };
    // Both orders must occur: the pair is not always named from left to right.
    bool sawLeftFirst = false;
    bool sawRightFirst = false;

    for (int figureCount : {4, 5, 6}) {
        harness.state.figureCount = static_cast<std::int16_t>(figureCount);
        for (int round = 0; round < 2000; ++round) {
            // Each round starts from a row of -1, so a write past figureCount is caught.
            harness.state.figures.fill(-1);
            generator.question();
            const GameState& state = harness.state;
            const auto length = static_cast<int>(state.shapeKey.size());
            ASSERT_EQ(state.colorKey.size(), state.shapeKey.size());
            const int type = static_cast<int>(state.questionType);
            // The key length must match the number of answer steps the tests' rules give for this
            // type and row length.
            const int expectedLength = test::answerSteps(test::ruleOf(type), figureCount);
            ASSERT_EQ(length, expectedLength) << "type " << type;
            for (int step = 0; step < length; ++step) {
                const char shape = state.shapeKey[step];
                const char color = state.colorKey[step];
                ASSERT_TRUE((shape >= '0' && shape <= '3') || shape == '5');
                ASSERT_TRUE((color >= '0' && color <= '3') || color == '5');
                // A step with 5 in both keys would accept any image.
                ASSERT_TRUE(shape != '5' || color != '5') << "a step that accepts every image";
            }
            for (int slot = 0; slot < 6; ++slot) {
                if (slot < figureCount)
                    ASSERT_GE(state.figures[slot], 0);
                else
                    ASSERT_EQ(state.figures[slot], -1) << "a slot past the row was touched";
            }
            if (state.questionType == QuestionType::TwoFigures) {
                const std::string joiner = " и ";
                const auto join = state.questionText.find(joiner);
                const auto end = state.questionText.find(" фигуры?");
                // The text is split at the joiner and before its ending so the two ordinal words
                // can be read back as positions.
                const int first = positionNamed(state.questionText.substr(0, join));
                const auto secondStart = join + joiner.size();
                const int second = positionNamed(state.questionText.substr(secondStart, end - secondStart));
                ASSERT_LT(first, figureCount);
                ASSERT_LT(second, figureCount);
                ASSERT_NE(first, second) << state.questionText;
                (first < second ? sawLeftFirst : sawRightFirst) = true;
            }
        }
    }
    EXPECT_TRUE(sawLeftFirst);
    EXPECT_TRUE(sawRightFirst) << "a question may name a figure further right first";
}

// See issue 22: the core's table of question types and the tests' rules are written apart; they
// must tell the same ten kinds.
TEST(RoundGeneratorTest, TheCoresQuestionTableSaysWhatTheRulesSay)
{
    // Gives what a rule asks at each step; the two mixed features ask one thing at step 0 and the
    // other at step 1.
    const auto askedAt = [](AskedFeature feature, int step) {
        switch (feature) {
        case AskedFeature::ShapeAndColor: return Asked::ShapeAndColor;
        case AskedFeature::Shape: return Asked::Shape;
        case AskedFeature::Color: return Asked::Color;
        case AskedFeature::ColorThenShape: return step == 0 ? Asked::Color : Asked::Shape;
        case AskedFeature::ShapeThenColor: return step == 0 ? Asked::Shape : Asked::Color;
        }
        return Asked::ShapeAndColor;
    };
    const auto positionsOf = [](AskedFigures figures) {
        return figures == AskedFigures::One ? AskedPositions::One : figures == AskedFigures::Two ? AskedPositions::Two : AskedPositions::All;
    };
    for (const QuestionRule& rule : questionRules) {
        SCOPED_TRACE("type " + std::to_string(static_cast<int>(rule.type)));
        const QuestionKind& kind = questionKind(rule.type);
        EXPECT_EQ(kind.positions, positionsOf(rule.figures));
        EXPECT_EQ(kind.rightToLeft, rule.lastFigureFirst);
        // Rules that ask two figures have two steps to compare, all others one.
        const int steps = rule.figures == AskedFigures::Two ? 2 : 1;
        for (int step = 0; step < steps; ++step)
            EXPECT_EQ(kind.asked[static_cast<std::size_t>(step)], askedAt(rule.feature, step)) << "step " << step;
    }
}

} // namespace
} // namespace brindova::test
