/*
 * Checks that single typing mistakes in sample codes never decode as valid: one wrong letter, two
 * neighbours swapped, a letter left out or typed twice. Wrong letters and swaps must be called
 * Damaged outright. The codes are made once per suite in SetUpTestSuite and shared by every test.
 */
#include "Samples.h"
#include "resultcoder/Decoding.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace brindova::resultcoder {
namespace {

// The 32 code letters, without the dash.
constexpr std::string_view letters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Each mistake must be caught by the code's own structure, before any key is involved: the
// decoder calls it damaged, not forged, and needs no luck to do so.
class MistypeDetectionTest : public ::testing::Test {
protected:
    // sampleCodes makes several hundred codes, so they are made once rather than for each test.
    static void SetUpTestSuite() { s_codes = samples::sampleCodes(); }

    static void expectDamaged(const std::string& typed, const std::string& original)
    {
        const Decoded decoded = decode(typed, samples::keyFilledWith(0x11));
        ASSERT_EQ(decoded.status, Status::Damaged) << original << " typed as " << typed;
        ASSERT_FALSE(decoded.reason.empty());
    }

    static inline std::vector<std::string> s_codes;
};

TEST_F(MistypeDetectionTest, EveryWrongLetterAnywhereIsRejected)
{
    for (const std::string& code : s_codes) {
        for (std::size_t position = 0; position < code.size(); ++position) {
            if (code[position] == '-')
                continue;
            // Besides every other code letter, U and * are tried, neither of which a code uses.
            for (char wrong : std::string(letters) + "U*") {
                if (wrong == code[position])
                    continue;
                std::string typed = code;
                typed[position] = wrong;
                expectDamaged(typed, code);
            }
        }
    }
}

TEST_F(MistypeDetectionTest, EverySwapOfTwoDifferentNeighboursIsRejected)
{
    for (const std::string& code : s_codes) {
        // Neighbours across a dash are neighbours too once the dashes are gone.
        std::string plain;
        for (char c : code)
            if (c != '-')
                plain += c;
        for (const std::string& form : {code, plain}) {
            for (std::size_t i = 0; i + 1 < form.size(); ++i) {
                // Equal neighbours are skipped because swapping them changes nothing, and pairs
                // with a dash are skipped because in the plain form they are neighbours without
                // it.
                if (form[i] == form[i + 1] || form[i] == '-' || form[i + 1] == '-')
                    continue;
                std::string typed = form;
                std::swap(typed[i], typed[i + 1]);
                expectDamaged(typed, code);
            }
        }
    }
}

TEST_F(MistypeDetectionTest, ALetterLeftOutOrTypedTwiceIsRejected)
{
    for (const std::string& code : s_codes) {
        for (std::size_t position = 0; position < code.size(); ++position) {
            if (code[position] == '-')
                continue;
            std::string shorter = code;
            shorter.erase(position, 1);
            std::string longer = code;
            longer.insert(position, 1, code[position]);
            const Decoded left = decode(shorter, samples::keyFilledWith(0x11));
            const Decoded doubled = decode(longer, samples::keyFilledWith(0x11));
            // Here only "not Valid" is required, not Damaged, since a changed length can be
            // refused for its length alone.
            ASSERT_NE(left.status, Status::Valid) << shorter;
            ASSERT_NE(doubled.status, Status::Valid) << longer;
        }
    }
}

} // namespace
} // namespace brindova::resultcoder
