// The page answer written as text reads as the JSON tree's answer did, whatever the names hold.
#include "server/page_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace board::testing {
namespace {

using nlohmann::json;

/// The answer as the service wrote it before, through a JSON tree.
std::string throughATree(const std::vector<Entry>& entries, bool withReactions) {
    json list = json::array();
    for (const Entry& e : entries) {
        json j{{"player_id", e.playerId},       {"place", e.place},
               {"display_name", e.displayName}, {"score", e.score},
               {"racer_name", e.racerName},     {"date", e.date}};
        if (withReactions) {
            // An entry without a reaction time still gets the key, with null as its value. The key
            // is missing altogether only when withReactions is false.
            j["reaction_time"] = e.reactionTime ? json(*e.reactionTime) : json(nullptr);
        }
        list.push_back(j);
    }
    // The tree keeps its keys sorted, so the order in the braces above doesn't matter and the text
    // starts each entry with "date". The replace handler writes U+FFFD for bytes that aren't
    // UTF-8; the default one would throw on them.
    return json{{"entries", list}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(PageJson, WritesWhatTheJsonTreeWrites) {
    const std::vector<std::string> names = {
        "Runner 12",
        "",
        "quote \" and backslash \\ and slash /",
        "tab\tnewline\nreturn\r\bbell\x07\x1f unit",
        "\x7f delete",
        "跑者 一号",
        "emoji \xF0\x9F\x8F\x83",
        "lone \xFF byte",
        "overlong \xC0\x80 nul",
        "surrogate \xED\xA0\x80 half",
        "cut short \xE4\xB8",
        "past the end \xF4\x90\x80\x80",
        "trailing lead \xC3",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Appending " racer" puts text after a name's broken end, so "\xC3" is tried both as the
        // last byte and before a space. The second entry holds a score of 2^40, too large for 32
        // bits.
        const std::vector<Entry> entries = {
            {"5EED000000000001", 0, name, -99'000, name + " racer", "2024-01-01", 0.183f},
            {"5EED000000000002", 1'000'000, "Bo", 1LL << 40, "", "", std::nullopt},
        };
        for (const bool withReactions : {false, true}) {
            EXPECT_EQ(PageJson::entries(entries, withReactions),
                      throughATree(entries, withReactions));
        }
    }
    EXPECT_EQ(PageJson::entries({}), throughATree({}, false));
}

}  // namespace
}  // namespace board::testing
