/*
 * Wraps the result coder's faults in Russian explanations and checks the key setting before any
 * game starts.
 */
#include "program/ResultCoding.h"

#include "core/ExplainedFault.h"
#include "resultcoder/Error.h"
#include "resultcoder/Key.h"
#include "window/FatalError.h"

#include <utility>

namespace brindova {

namespace {

const std::string brokenKeySetting = "файл ключа результатов, названный в BRINDOVA_RESULT_KEY_FILE, не годится";

} // namespace

std::string ExplainedResultCoder::MakeCode(std::string text)
{
    try {
        return m_coder.MakeCode(std::move(text));
    } catch (const resultcoder::KeyError& fault) {
        throw ExplainedFault(brokenKeySetting + ", и код результата не составлен", fault.what());
    } catch (const resultcoder::Error& fault) {
        throw ExplainedFault("не удалось составить код результата", fault.what());
    }
}

bool refusedForTheKeySetting(FatalErrorReport& report)
{
    try {
        resultcoder::checkKeySetting();
        // Only KeyError is caught here; any other exception from the check goes on to the caller.
        return false;
    } catch (const resultcoder::KeyError& fault) {
        report.report(ExplainedFault(brokenKeySetting, fault.what()).what());
        return true;
    }
}

} // namespace brindova
