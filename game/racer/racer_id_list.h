#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace game {

/// A stored racer ID list: racer IDs joined by ":" under one preference key. Reading keeps
/// empty pieces, as the selection lists expect (an absent or empty key reads as one empty ID).
/// Writing never stores empty IDs or the same ID twice: add and remove first drop the empty
/// pieces and repeats that are already stored, so a list that ends empty is stored as "".
class RacerIdList {
  public:
    /// Key of the racers the user can run.
    static constexpr std::string_view PLAYABLE_RACER_MEMORY = "PLAYABLE RACER IDS";
    /// Key of the racers saved as ghosts (saved from a race or downloaded).
    static constexpr std::string_view SAVED_RACER_MEMORY = "SAVED RACER IDS";

    /// The list stored under `key`; the store must outlive it.
    RacerIdList(engine::PreferenceStore& prefs, std::string_view key);

    /// The stored string split at every ":" (empty pieces kept).
    std::vector<std::string> read() const;
    /// The stored IDs without empty pieces and repeats, in stored order.
    std::vector<std::string> ids() const;
    bool contains(std::string_view id) const;
    /// Appends `id` unless it is already listed. An empty ID or one holding ":" is refused
    /// (returns false, nothing written).
    bool add(std::string_view id);
    /// Removes every occurrence of `id`; returns whether it was listed.
    bool remove(std::string_view id);

    const std::string& key() const { return key_; }

  private:
    void write(const std::vector<std::string>& ids);

    engine::PreferenceStore& prefs_;
    std::string key_;
};

}  // namespace game
