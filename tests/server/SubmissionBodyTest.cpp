// The submission's body is split by hand so that the log is parsed once, by the replay: the split
// must find the log exactly and refuse whatever is no JSON object with a log object in it.
#include "SubmissionBody.h"

#include <gtest/gtest.h>

namespace brindova::server {
namespace {

TEST(SubmissionBodyTest, FindsTheLogExactlyAndRefusesEverythingElse)
{
    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> log; // none: refused
    };
    const std::vector<Case> cases = {
        {"a plain body", R"({"session":"s","log":{"a":[1,2]},"offsetMinutes":60})", R"({"a":[1,2]})"},
        {"blanks everywhere", " {\n \"log\" : { } , \"session\" : \"s\" }\n", "{ }"},
        {"braces and quotes inside the log's strings", R"({"log":{"t":"}]\"{["},"session":"s"})", R"({"t":"}]\"{["})"},
        {"a key that only ends in log", R"({"catalog":{},"log":{"x":1}})", R"({"x":1})"},
        {"no log", R"({"session":"s"})", std::nullopt},
        {"a log that is no object", R"({"log":[1,2]})", std::nullopt},
        {"two logs", R"({"log":{},"log":{}})", std::nullopt},
        {"a log cut short", R"({"log":{"a":[1,2})", std::nullopt},
        {"a string never ended", R"({"log":{"a":"b}})", std::nullopt},
        {"no object at all", R"([{"log":{}}])", std::nullopt},
        {"garbage after a member", R"({"log":{} x})", std::nullopt},
        {"nested past the limit", "{\"log\":" + std::string(20, '[') + std::string(20, ']') + "}", std::nullopt},
        {"an invalid UTF-8 byte", "{\"log\":{\"a\":\"\xC3\x28\"}}", std::nullopt},
        {"an overlong slash", "{\"log\":{\"a\":\"\xC0\xAF\"}}", std::nullopt},
        {"a surrogate", "{\"log\":{\"a\":\"\xED\xA0\x80\"}}", std::nullopt},
        {"Russian text", "{\"log\":{\"a\":\"Вопрос\"}}", "{\"a\":\"Вопрос\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SubmissionBody> parts = splitSubmission(c.body, 16);
        ASSERT_EQ(parts.has_value(), c.log.has_value());
        if (parts) {
            EXPECT_EQ(parts->log, *c.log);
            EXPECT_EQ(parts->rest.find(*c.log), std::string::npos);
        }
    }
}

} // namespace
} // namespace brindova::server
