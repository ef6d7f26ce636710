// brindova-code: makes a result code from a text, and tells a collector what codes say and
// whether they can be trusted, one row per code.
#include "LineReader.h"
#include "RowWriter.h"
#include "resultcoder/Batch.h"
#include "resultcoder/Coder.h"
#include "resultcoder/Error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

using namespace brindova::resultcoder;

namespace {

// Exit status: 0 when every code is valid and unique, 1 when some code is not, and 2 for wrong
// arguments, key troubles or unreadable input.
enum Exit { valid = 0, rejected = 1, wrongUsage = 2 };

constexpr std::string_view usageText =
    "usage: brindova-code decode [--json] [--accept-unsigned | --require-signed] [--file FILE]... [CODE... | -]\n"
    "       brindova-code make TEXT\n"
    "       brindova-code new-key FILE\n"
    "decode writes one row per code (CSV, or JSON with --json); '-' reads codes from standard input,\n"
    "--file FILE from a file, one line at a time. With a key, only signed codes are accepted unless\n"
    "--accept-unsigned is given. The key that signs and checks codes is read from the file named by\n"
    "BRINDOVA_RESULT_KEY_FILE.\n";

int fail(Exit exit, std::string_view reason)
{
    std::cerr << "brindova-code: " << reason << '\n';
    return exit;
}

// Prints the fault, if any, then the usage text, both on standard error, and returns 2.
int usage(std::string_view fault = {})
{
    if (!fault.empty())
        std::cerr << "brindova-code: " << fault << '\n';
    std::cerr << usageText;
    return wrongUsage;
}

// Closes the file it holds.
struct FileDescriptor {
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    // The moved-from object is left holding -1, so exactly one object closes the descriptor when
    // the vector grows.
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

// An input read line by line rather than taken from the command line.
struct FromFile {
    std::string path; // "-" for standard input
};
using Input = std::variant<std::vector<std::string_view>, FromFile>;

// Each Input is either a run of codes given on the command line or a file, processed in the order
// given.
struct DecodeRequest {
    bool json = false;
    bool acceptUnsigned = false;
    bool requireSigned = false;
    std::vector<Input> inputs; // in the order given
};

// Options may stand anywhere among the codes; after "--" every word is a code.
std::variant<DecodeRequest, std::string> readDecodeWords(const std::vector<std::string_view>& words)
{
    DecodeRequest request;
    // Consecutive code words join one vector, so codes between two file options stay in place
    // while sharing one addWords call.
    const auto addCodeWord = [&](std::string_view word) {
        if (request.inputs.empty() || !std::holds_alternative<std::vector<std::string_view>>(request.inputs.back()))
            request.inputs.emplace_back(std::vector<std::string_view>{});
        std::get<std::vector<std::string_view>>(request.inputs.back()).push_back(word);
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // A word that does not start with '-' is a code. So is one starting with "---", which no
        // option does, and after "--" so is every word.
        if (optionsEnded || !word.starts_with("-") || word.starts_with("---")) {
            addCodeWord(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "-") {
            request.inputs.emplace_back(FromFile{"-"});
        } else if (word == "--json") {
            request.json = true;
        } else if (word == "--accept-unsigned") {
            request.acceptUnsigned = true;
        } else if (word == "--require-signed") {
            request.requireSigned = true;
        } else if (word == "--file" || word == "-f") {
            if (i + 1 == words.size())
                return std::string(word) + " needs a file name";
            // The next word is taken as the file name even if it starts with '-'.
            request.inputs.emplace_back(FromFile{std::string(words[++i])});
        } else if (word.starts_with("--file=")) {
            // Skips the 7 characters of "--file=": "--file=a.txt" reads a.txt.
            request.inputs.emplace_back(FromFile{std::string(word.substr(7))});
        } else {
            return "unknown option " + std::string(word);
        }
    }
    // Both checks run after all words are read, so the order of the options does not matter.
    if (request.acceptUnsigned && request.requireSigned)
        return "--accept-unsigned and --require-signed contradict each other";
    if (request.inputs.empty())
        return "no code to decode";
    return request;
}

// For example: "3 codes: 2 valid, 1 ..." lists the counts in the Verdict enum's order, then the
// duplicates.
std::string summary(const BatchDecoder& batch)
{
    if (batch.rows() == 0)
        return "no codes found";
    std::string text = std::to_string(batch.rows()) + (batch.rows() == 1 ? " code:" : " codes:");
    for (std::size_t i = 0; i < verdictCount; ++i) {
        const auto verdict = static_cast<Verdict>(i);
        text += (i == 0 ? " " : ", ") + std::to_string(batch.count(verdict)) + ' ' + verdictName(verdict);
    }
    const std::size_t duplicates = batch.duplicates();
    return text + "; " + std::to_string(duplicates) + (duplicates == 1 ? " duplicate" : " duplicates");
}

int decodeCommand(const std::vector<std::string_view>& words)
{
    auto read = readDecodeWords(words);
    if (auto* fault = std::get_if<std::string>(&read))
        return usage(*fault);
    const DecodeRequest& request = std::get<DecodeRequest>(read);

    std::optional<Key> key;
    try {
        key = keyFromEnvironment();
    } catch (const KeyError& fault) {
        return fail(wrongUsage, fault.what());
    }
    // With a key the collector trusts signed codes only, unless told otherwise.
    const bool acceptUnsigned = unsignedCodesCount(key.has_value(), request.acceptUnsigned, request.requireSigned);

    // Every file is opened before the first row, so that a wrong name leaves no half table.
    std::vector<FileDescriptor> files;
    // Code runs and standard input need no opening, so files only gets entries for named files, in
    // input order.
    for (const Input& input : request.inputs) {
        const auto* file = std::get_if<FromFile>(&input);
        if (file == nullptr || file->path == "-")
            continue;
        // The descriptor is stored before it is checked; a failed open stores -1, which the
        // destructor skips.
        files.emplace_back(::open(file->path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat status {};
        // errno comes from whichever of open or fstat failed.
        if (files.back().fd < 0 || ::fstat(files.back().fd, &status) != 0)
            return fail(wrongUsage, "cannot read " + file->path + ": " + std::strerror(errno));
        // A directory opens read-only without error, and reading it would only fail later, in the
        // middle of the table; it is refused here.
        if (S_ISDIR(status.st_mode))
            return fail(wrongUsage, "cannot read " + file->path + ": " + std::strerror(EISDIR));
    }

    RowWriter writer(stdout, request.json ? RowWriter::Format::Json : RowWriter::Format::Csv);
    // The callback holds writer by reference. batch is declared after writer, so it is destroyed
    // first and never writes through a dead writer.
    BatchDecoder batch(std::move(key), acceptUnsigned, [&](const BatchRow& row) { writer.write(row); });
    // Advances in step with the second loop, which skips the same inputs as the opening loop, so
    // each named file meets its own descriptor.
    auto nextFile = files.begin();
    for (const Input& input : request.inputs) {
        if (const auto* codeWords = std::get_if<std::vector<std::string_view>>(&input)) {
            batch.addWords(*codeWords);
            continue;
        }
        const bool standardInput = std::get<FromFile>(input).path == "-";
        // One byte past the longest line shows that a line is longer.
        LineReader lines(fileDescriptorSource(standardInput ? STDIN_FILENO : (nextFile++)->fd), longestLine + 1);
        // lines.lines() is the number of the line just returned, so each row carries its line
        // number within its own input.
        while (const auto line = lines.next())
            batch.addLine(*line, lines.lines());
        if (lines.error() != 0) {
            // The rows so far stand, in a whole table; the exit status says the input was not.
            writer.finish();
            const std::string name = standardInput ? std::string("standard input") : std::get<FromFile>(input).path;
            return fail(wrongUsage, "cannot read " + name + " after line " + std::to_string(lines.lines()) + ": "
                                        + std::strerror(lines.error()));
        }
    }
    writer.finish();
    // The summary goes to standard error, so standard output holds only the table.
    std::cerr << "brindova-code: " << summary(batch) << '\n';
    return batch.allValidAndUnique() ? valid : rejected;
}

// Takes exactly one word, the text to encode, and prints its code on its own line.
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

// Takes exactly one word, the path for the new key file; a KeyError exits with 2.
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
    std::ios::sync_with_stdio(false);
    if (argc < 2)
        return usage();
    const std::string_view command = argv[1];
    // Everything after the command word goes to the command, options and codes alike.
    const std::vector<std::string_view> words(argv + 2, argv + argc);
    if (command == "decode")
        return decodeCommand(words);
    if (command == "make")
        return makeCommand(words);
    if (command == "new-key")
        return newKeyCommand(words);
    // Help asked for goes to standard output with status 0, unlike usage errors, which go to
    // standard error with 2.
    if (command == "--help" || command == "-h") {
        std::cout << usageText;
        return valid;
    }
    return usage();
}
