/*
 * Checks how the key-file environment variable steers Coder: unset or empty gives integrity-only
 * codes, a readable file of 64 hex digits gives signed codes, and any broken setting stops code
 * making with a KeyError naming the fault and the path but no key digits. It also checks that
 * checkKeySetting reports exactly what MakeCode would, and that writeNewKeyFile makes a private
 * file with a fresh key and never replaces an existing one.
 */
#include "Samples.h"
#include "resultcoder/Decoding.h"
#include "resultcoder/Error.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brindova::resultcoder {
namespace {

namespace fs = std::filesystem;

// Lowercase and uppercase hex digits are mixed, so both cases must be accepted.
constexpr const char* goodHex = "00112233445566778899aabbccddeeff0123456789ABCDEFfedcba9876543210";

// Points the key setting at files in a folder of its own and clears it afterwards.
class KeySettingTest : public ::testing::Test {
protected:
    // Clearing the variable after every test keeps a key file from leaking into the tests that
    // follow.
    void TearDown() override { ::unsetenv(keyFileVariable); }

    fs::path keyFile(const std::string& contents)
    {
        // Every call writes to the same name, "key", in the scratch folder.
        return m_folder.write("key", contents);
    }
    static std::string contentsOf(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    static void useKeyFile(const fs::path& path) { ::setenv(keyFileVariable, path.c_str(), 1); }

    test::ScratchFolder m_folder{"key"};
};

TEST_F(KeySettingTest, ABrokenSettingStopsTheCodeWithAMessageThatNamesTheFaultButNotTheKey)
{
    struct Case {
        const char* what;
        std::string contents; // written to the key file unless the path is set otherwise
        std::string path;     // relative to the test folder; empty: the key file
        const char* fault;
    };
    // The counts are of characters: "two keys" is 64 + 1 + 64 = 129, so a newline between keys is
    // counted, not trimmed. In "not hex" the g sits at index 40, which the message calls character
    // 41.
    const Case cases[] = {
        {"missing file", "", "no-such-file", "No such file or directory"},
        {"a folder", "", ".", "Is a directory"},
        {"empty file", "", "", "64 hex digits (256 bits), not 0 characters"},
        {"one digit short", std::string(goodHex).substr(1), "", "not 63 characters"},
        {"one digit over", std::string(goodHex) + "0", "", "not 65 characters"},
        {"not hex", std::string(goodHex).substr(0, 40) + "g" + std::string(goodHex).substr(41), "",
         "character 41 is not one"},
        {"two keys", std::string(goodHex) + "\n" + goodHex, "", "not 129 characters"},
        {"huge file", std::string(100000, 'a'), "", "far longer than a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = c.path.empty() ? keyFile(c.contents) : m_folder / c.path;
        useKeyFile(path);
        try {
            // Coder() with no arguments reads the key setting from the variable.
            Coder().MakeCode("p: 12 20");
            ADD_FAILURE() << "a code was made";
        } catch (const KeyError& fault) {
            const std::string message = fault.what();
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            // For the cases built from goodHex, even its first 12 digits must not appear in the
            // message.
            EXPECT_EQ(message.find(std::string(goodHex).substr(0, 12)), std::string::npos) << message;
        }
    }
}

// A program checks the setting before play, so that a game whose result could not be signed is
// never played; the check must say what making a code would say, and pass what would sign.
TEST_F(KeySettingTest, TheCheckBeforePlayFailsExactlyWhereMakingACodeWould)
{
    ::unsetenv(keyFileVariable);
    EXPECT_NO_THROW(checkKeySetting());
    // A trailing newline after the digits is accepted.
    useKeyFile(keyFile(std::string(goodHex) + "\n"));
    EXPECT_NO_THROW(checkKeySetting());
    for (const fs::path& broken : {keyFile("abc"), m_folder / "missing.key"}) {
        useKeyFile(broken);
        std::string checked, made;
        // The two messages are caught separately; if neither call throws, both stay empty and the
        // check on the path fails.
        try {
            checkKeySetting();
        } catch (const KeyError& fault) {
            checked = fault.what();
        }
        try {
            Coder().MakeCode("p: 1 2");
        } catch (const KeyError& fault) {
            made = fault.what();
        }
        EXPECT_NE(checked.find(broken.string()), std::string::npos) << checked;
        EXPECT_EQ(checked, made);
    }
}

TEST_F(KeySettingTest, AKeyFileWithBlanksAroundItsDigitsSigns)
{
    // Leading blanks and a trailing CRLF are trimmed; the code must verify under the key read from
    // goodHex.
    useKeyFile(keyFile("  " + std::string(goodHex) + "\r\n"));
    const Decoded decoded = decode(Coder().MakeCode("p: 12 20"), Key::fromHex(goodHex));
    EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
    EXPECT_EQ(decoded.kind, Kind::Signed);
}

TEST_F(KeySettingTest, WithTheSettingUnsetOrEmptyCodesAreIntegrityOnly)
{
    // nullptr leaves the variable unset, which TearDown has ensured; "" sets it empty.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            ::setenv(keyFileVariable, value, 1);
        const Decoded decoded = decode(Coder().MakeCode("p: 12 20"), std::nullopt);
        EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
        EXPECT_EQ(decoded.kind, Kind::IntegrityOnly);
    }
}

TEST_F(KeySettingTest, ANewKeyFileIsPrivateUsableAndNeverOverwritten)
{
    const fs::path path = m_folder / "new.key";
    writeNewKeyFile(path);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // 0600: read and write for the owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    useKeyFile(path);
    const Decoded decoded = decode(Coder().MakeCode("p: 1 2"), readKeyFile(path));
    EXPECT_EQ(decoded.status, Status::Valid) << decoded.reason;
    EXPECT_EQ(decoded.kind, Kind::Signed);

    const std::string before = contentsOf(path);
    // A second write to the same path must throw and leave the bytes as they were.
    EXPECT_THROW(writeNewKeyFile(path), KeyError);
    EXPECT_EQ(contentsOf(path), before);

    const fs::path second = m_folder / "second.key";
    writeNewKeyFile(second);
    // A second new file holds different contents, so each key is drawn afresh.
    EXPECT_NE(contentsOf(second), before);
}

} // namespace
} // namespace brindova::resultcoder
