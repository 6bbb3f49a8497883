/*
 * Turns race times into the integers time boards store and back, and writes entries as one
 * separated text after cleaning their text fields.
 */
#include "game/online/leaderboard_page.h"

#include <cmath>

namespace game {

// The minus sign makes a faster run the larger number: 9.876 gives -98760, which is above the
// -105120 of 10.512.
long long LeaderboardPage::encodeTime(float seconds) {
    // In double: 10.512f * 10000 in float lands just below 105120.
    return std::llround(static_cast<double>(seconds) * -10000.0);
}

float LeaderboardPage::decodeTime(long long stored) {
    return static_cast<float>(stored) / -10000.0f;
}

std::string LeaderboardPage::cleanField(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '*' || c == ':')
            c = ' ';
    }
    return out;
}

// An entry without date and reaction ends in empty fields, as in "p1*0*Ann*-98760*Rex**:"; no
// entries give an empty text.
std::string LeaderboardPage::encode(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& e : entries) {
        out += cleanField(e.pfid);
        out += '*';
        out += std::to_string(e.place);
        out += '*';
        out += cleanField(e.displayName);
        out += '*';
        out += std::to_string(e.score);
        out += '*';
        out += cleanField(e.racerName);
        out += '*';
        out += cleanField(e.date);
        out += '*';
        out += cleanField(e.reaction);
        out += ':';
    }
    return out;
}

}  // namespace game
