// The one binding of the batch decoder: the collector's page decodes with it in its worker, and the
// web tests under node read the codes the game's module makes with it. It is the decoder
// brindova-code uses, fed a file piece by piece as the page reads it, and the rows written by
// brindova-code's own row writer, so that the page's table and downloads are the tool's, row for
// row and byte for byte, and so are its names (date_utc, duplicate_of). The game's module has no
// decoder: the game makes codes and never reads one.
#include "RowWriter.h"
#include "resultcoder/Batch.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::resultcoder {

namespace {

// The key of the collector's key file, read as brindova-code reads one; no text, no key.
std::optional<Key> keyOfFile(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return keyFromFileText(text);
}

// A FILE that gathers what is written to it in memory.
class MemoryFile {
public:
    MemoryFile() : m_file(open_memstream(&m_data, &m_size)) {}
    ~MemoryFile()
    {
        std::fclose(m_file);
        std::free(m_data);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::FILE* file() { return m_file; }
    // What was written, and the file emptied.
    std::string take()
    {
        std::fflush(m_file);
        std::string text(m_data, m_size);
        std::rewind(m_file);
        std::fflush(m_file);
        return text;
    }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

} // namespace

// One collection: files (or pasted texts) one after the other, with a code seen in any of them
// known in all that follow, as brindova-code decode --file A --file B does.
class CollectorSession {
public:
    // keyFileText: what the collector's key file holds, or empty for no key. With a key only signed
    // codes count unless acceptUnsigned; without one every intact code does.
    CollectorSession(const std::string& keyFileText, bool acceptUnsigned)
        : m_batch(keyOfFile(keyFileText), unsignedCodesCount(!keyFileText.empty(), acceptUnsigned, false),
                  [this](const BatchRow& row) { addRow(row); })
    {
    }

    // The next bytes of the file: every line they end is decoded. Returns the new rows as a JSON
    // array in brindova-code's JSON form, as UTF-8 bytes: embind's own decoding of a string into
    // JavaScript walks it byte by byte, where the page's TextDecoder takes a fraction of the time.
    emscripten::val addBytes(const std::string& bytes)
    {
        std::string_view rest(bytes);
        for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            if (m_pending.empty()) {
                m_batch.addLine(rest.substr(0, end), ++m_lineNumber);
            } else {
                m_pending.append(rest.substr(0, end));
                m_batch.addLine(m_pending, ++m_lineNumber);
                m_pending.clear();
            }
            rest.remove_prefix(end + 1);
        }
        m_pending.append(rest);
        return takeRows();
    }

    // The file has ended: its last line, if it had no line end, is decoded too; the next bytes
    // are of another file, counted from its line 1.
    emscripten::val endFile()
    {
        if (!m_pending.empty())
            m_batch.addLine(m_pending, ++m_lineNumber);
        m_pending.clear();
        m_lineNumber = 0;
        return takeRows();
    }

    // "4 signed, 1 damaged, ..." as numbers, in the order of the verdicts, then the duplicates.
    emscripten::val counts() const
    {
        emscripten::val counts = emscripten::val::array();
        for (std::size_t i = 0; i < verdictCount; ++i)
            counts.call<void>("push", static_cast<double>(m_batch.count(static_cast<Verdict>(i))));
        counts.call<void>("push", static_cast<double>(m_batch.duplicates()));
        return counts;
    }

    // The whole table as brindova-code decode writes it, as bytes: a string would be decoded on its
    // way into JavaScript, which drops the CSV's byte-order mark.
    emscripten::val csv() const { return bytes(table(RowWriter::Format::Csv)); }
    emscripten::val json() const { return bytes(table(RowWriter::Format::Json)); }

private:
    void addRow(const BatchRow& row)
    {
        // Written as the row writer's JSON writes a row, straight into the array the page is handed.
        m_newRows += m_newRows.empty() ? "[{" : ",{";
        appendCells(m_newRows, row, RowWriter::Format::Json);
        m_newRows += '}';
        m_rows.push_back(row);
    }

    emscripten::val takeRows()
    {
        if (m_newRows.empty())
            return bytes("[]");
        m_newRows += ']';
        emscripten::val rows = bytes(m_newRows);
        m_newRows.clear();
        return rows;
    }

    // A Uint8Array of its own (the view into the module's memory lives only as long as the text).
    static emscripten::val bytes(const std::string& text)
    {
        const auto view = emscripten::typed_memory_view(text.size(), reinterpret_cast<const unsigned char*>(text.data()));
        return emscripten::val::global("Uint8Array").new_(view);
    }

    std::string table(RowWriter::Format format) const
    {
        MemoryFile out;
        {
            RowWriter writer(out.file(), format);
            for (const BatchRow& row : m_rows)
                writer.write(row);
        }
        return out.take();
    }

    BatchDecoder m_batch;
    std::vector<BatchRow> m_rows; // every row so far, for the downloads
    std::string m_newRows;        // the rows not yet handed to the page, as their JSON array so far
    std::string m_pending;                // the start of a line whose end has not come yet
    std::size_t m_lineNumber = 0;
};

// Why a key file cannot be used, or empty when it can; the message never quotes the key.
std::string keyFileFault(const std::string& keyFileText)
{
    try {
        if (keyFileText.empty())
            return "the key file is empty";
        keyFromFileText(keyFileText);
        return {};
    } catch (const Error& fault) {
        return fault.what();
    }
}

EMSCRIPTEN_BINDINGS(brindova_collector)
{
    emscripten::class_<CollectorSession>("CollectorSession")
        .constructor<const std::string&, bool>()
        .function("addBytes", &CollectorSession::addBytes)
        .function("endFile", &CollectorSession::endFile)
        .function("counts", &CollectorSession::counts)
        .function("csv", &CollectorSession::csv)
        .function("json", &CollectorSession::json);
    emscripten::function("keyFileFault", &keyFileFault);
}

} // namespace brindova::resultcoder
