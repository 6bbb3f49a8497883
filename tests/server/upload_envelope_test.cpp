// The upload body's own reader: what the game sends reads back, anything else is refused with
// a reason, never half read.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/upload_envelope.h"

namespace board {
namespace {

TEST(UploadEnvelope, ReadsWhatAJsonWriterWritesOfTheGamesUpload) {
    // Escapes, a surrogate pair and text the writer leaves raw all come back as they went.
    const std::string package = "1#10.5#Ann \"A\"\\\t\u00e9\U0001F600#rec&0:0::::::#-1#-1";
    const nlohmann::json body{{"package", package}, {"sim_version", 1},
                              {"lane", 4},          {"frames", "0;0;5;-1;16666667"},
                              {"player_id", "ABC"}, {"extra", {1, 2}}};
    // A body with nothing but the package is accepted, and the lane it doesn't give stays unset
    // rather than becoming some default number.
    auto read = UploadEnvelope::read(nlohmann::json{{"package", package}}.dump());
    // The reason is fetched only when the check fails; on success the variant holds no string and
    // std::get would throw.
    ASSERT_TRUE(std::holds_alternative<UploadEnvelope>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<UploadEnvelope>(read).package, package);
    EXPECT_FALSE(std::get<UploadEnvelope>(read).lane);

    nlohmann::json flat = body;
    // The reader takes no arrays as values, even under a key it doesn't know, so the body has to
    // lose this one before it can be read.
    flat.erase("extra");
    for (const std::string& text : {flat.dump(), flat.dump(2), flat.dump(-1, ' ', true)}) {
        SCOPED_TRACE(text);
        read = UploadEnvelope::read(text);
        ASSERT_TRUE(std::holds_alternative<UploadEnvelope>(read)) << std::get<std::string>(read);
        const auto& e = std::get<UploadEnvelope>(read);
        EXPECT_EQ(e.package, package);
        EXPECT_EQ(e.simVersion, 1);
        EXPECT_EQ(e.lane, 4);
        EXPECT_EQ(e.framesText, "0;0;5;-1;16666667");
        EXPECT_EQ(e.playerId, "ABC");
    }
}

TEST(UploadEnvelope, RefusesEverythingButOneFlatObjectWithAStringPackage) {
    // Most bodies break one rule in otherwise good JSON, and the reason is a piece of the message
    // expected for it. The key "x" is no known field, yet its value must still be well formed:
    // "tru" and "1." are refused. The bytes C0 AF are an overlong slash and ED A0 80 encodes a
    // surrogate half, neither of which UTF-8 allows. The tab case is an ordinary literal because a
    // raw one would hold a backslash and a t, a legal escape.
    const struct {
        const char* body;
        const char* reason;
    } cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"lane": 3})", "needs \"package\""},
        {R"({"package": 5})", "must be a string"},
        {R"({"package": "a", "package": "b"})", "given twice"},
        {R"({"package": "a"} x)", "text follows"},
        {R"({"package": "a",})", "a string was expected"},
        {R"({"package": "a" "lane": 3})", "is missing"},
        {R"({"package": "a", "lane": 3.5})", "not a fraction"},
        {R"({"package": "a", "lane": 01})", "whole number"},
        {R"({"package": "a", "lane": 99999999999999999999})", "out of range"},
        {R"({"package": "a", "frames": 1})", "must be a string"},
        {R"({"package": "a", "x": {"y": 1}})", "no objects or arrays"},
        {R"({"package": "a", "x": tru})", "a value was expected"},
        {R"({"package": "a", "x": 1.})", "does not read"},
        {R"({"package": "a\q"})", "unknown escape"},
        {R"({"package": "a\u12"})", "four hex digits"},
        {R"({"package": "\udc00"})", "lone low surrogate"},
        {R"({"package": "\ud800x"})", "lone high surrogate"},
        {"{\"package\": \"a\tb\"}", "control character"},
        {"{\"package\": \"\xc0\xaf\"}", "not UTF-8"},
        {"{\"package\": \"\xed\xa0\x80\"}", "not UTF-8"},
        {R"({"package": "abc)", "not closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto read = UploadEnvelope::read(c.body);
        // An accepted body ends the test here, since there would be no reason to fetch below.
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        // Matching a part of the message leaves its other words free to change, while still
        // telling one refusal from another.
        EXPECT_NE(std::get<std::string>(read).find(c.reason), std::string::npos)
            << std::get<std::string>(read);
    }
}

}  // namespace
}  // namespace board
