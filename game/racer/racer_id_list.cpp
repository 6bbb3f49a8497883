/*
 * Keeps a list of IDs as one ":"-joined preference string. Nothing is cached: each call reads the
 * store again, and add and remove write the whole list back.
 */
#include "game/racer/racer_id_list.h"

#include <algorithm>

#include "engine/prefs/preference_store.h"
#include "engine/text/split.h"

namespace game {

RacerIdList::RacerIdList(engine::PreferenceStore& prefs, std::string_view key)
    : prefs_(prefs), key_(key) {}

std::vector<std::string> RacerIdList::read() const {
    return engine::split(prefs_.getString(key_), ':');
}

std::vector<std::string> RacerIdList::ids() const {
    std::vector<std::string> out;
    for (std::string& id : read()) {
        // The text "a::b:a" yields a, b. The move comes after the comparison, which still needs
        // the text.
        if (!id.empty() && std::find(out.begin(), out.end(), id) == out.end()) {
            out.push_back(std::move(id));
        }
    }
    return out;
}

bool RacerIdList::contains(std::string_view id) const {
    const auto list = read();
    // read() keeps empty pieces, so without the first test an empty ID could be found.
    return !id.empty() && std::find(list.begin(), list.end(), id) != list.end();
}

bool RacerIdList::add(std::string_view id) {
    if (id.empty() || id.find(':') != std::string_view::npos) {
        return false;
    }
    auto list = ids();
    if (std::find(list.begin(), list.end(), id) == list.end()) {
        list.emplace_back(id);
    }
    // Written even when the ID was already listed, which stores the cleaned list.
    write(list);
    return true;
}

bool RacerIdList::remove(std::string_view id) {
    auto list = ids();
    const auto end = std::remove(list.begin(), list.end(), id);
    const bool listed = end != list.end();
    list.erase(end, list.end());
    if (listed) {
        write(list);
    }
    return listed;
}

void RacerIdList::write(const std::vector<std::string>& ids) {
    prefs_.setString(key_, engine::join(ids, ":"));
}

}  // namespace game
