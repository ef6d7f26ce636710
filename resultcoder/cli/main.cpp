// brindova-code: makes a result code from a text, and tells a receiver what a code says and
// whether it can be trusted.
#include "DisplayText.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Decoding.h"
#include "resultcoder/Error.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace brindova::resultcoder;

namespace {

enum Exit { valid = 0, rejected = 1, wrongUsage = 2 };

constexpr std::string_view usageText =
    "usage: brindova-code decode [--require-signed] CODE\n"
    "       brindova-code make TEXT\n"
    "       brindova-code new-key FILE\n"
    "The key that signs and checks codes is read from the file named by BRINDOVA_RESULT_KEY_FILE.\n";

int fail(Exit exit, std::string_view reason)
{
    std::cerr << "brindova-code: " << reason << '\n';
    return exit;
}

int usage()
{
    std::cerr << usageText;
    return wrongUsage;
}

std::string dateText(const std::optional<std::chrono::year_month_day>& date)
{
    if (!date)
        return "unknown (the clock of the machine that made it was off)";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date->year()),
                  static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
    return buffer;
}

void print(const Decoded& decoded)
{
    std::cout << "text: " << displayText(decoded.text) << '\n';
    if (decoded.result)
        std::cout << "score: " << decoded.result->score << '\n' << "round: " << decoded.result->round << '\n';
    std::cout << "date: " << dateText(decoded.date) << '\n';
    std::cout << (decoded.kind == Kind::Signed
                      ? "status: intact and signed with this key\n"
                      : "status: intact, integrity-only (not signed: anyone can make such a code)\n");
}

int decodeCommand(std::vector<std::string_view> words)
{
    const bool requireSigned = !words.empty() && words.front() == "--require-signed";
    if (requireSigned)
        words.erase(words.begin());
    if (words.empty())
        return usage();
    // A code typed with blanks between its groups arrives as several words.
    std::string code;
    for (std::string_view word : words)
        (code += word) += ' ';

    std::optional<Key> key;
    try {
        key = keyFromEnvironment();
    } catch (const KeyError& fault) {
        return fail(wrongUsage, fault.what());
    }
    const Decoded decoded = decode(code, key);
    if (decoded.status == Status::Unverifiable)
        return fail(rejected, decoded.reason + " (" + keyFileVariable + " names no key file)");
    if (decoded.status != Status::Valid)
        return fail(rejected, decoded.reason);
    if (requireSigned && decoded.kind != Kind::Signed)
        return fail(rejected, "the code is integrity-only, but a signed code is required");
    print(decoded);
    return valid;
}

int makeCommand(const std::vector<std::string_view>& words)
{
    if (words.size() != 1)
        return usage();
    try {
        Coder coder;
        std::cout << coder.MakeCode(std::string(words.front())) << '\n';
        return valid;
    } catch (const KeyError& fault) {
        return fail(wrongUsage, fault.what());
    } catch (const Error& fault) {
        return fail(rejected, fault.what());
    }
}

int newKeyCommand(const std::vector<std::string_view>& words)
{
    if (words.size() != 1)
        return usage();
    try {
        writeNewKeyFile(std::string(words.front()));
        return valid;
    } catch (const KeyError& fault) {
        return fail(wrongUsage, fault.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string_view command = argv[1];
    const std::vector<std::string_view> words(argv + 2, argv + argc);
    if (command == "decode")
        return decodeCommand(words);
    if (command == "make")
        return makeCommand(words);
    if (command == "new-key")
        return newKeyCommand(words);
    if (command == "--help" || command == "-h") {
        std::cout << usageText;
        return valid;
    }
    return usage();
}
