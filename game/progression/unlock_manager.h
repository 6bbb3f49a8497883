#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Button;
class PreferenceStore;
class Text;
}  // namespace engine

namespace game {

class GlobalController;

/// Turns the user's best times into ranks per event, and first-time ranks into rewards: the
/// 200m, 400m and 60m events and further character slots. After a paying best time it opens
/// the unlock window; it also keeps the requirement texts the setup screen's tooltips show.
/// Reaches the store through services().prefs and the user's bests through `gc`.
class UnlockManager : public engine::Component {
  public:
    // Ranks, compared by order.
    static constexpr int NONE = -1;
    static constexpr int NOOB = 0;
    static constexpr int AVERAGE = 1;
    static constexpr int RIVAL = 2;
    static constexpr int STAR = 3;
    static constexpr int SUPERSTAR = 4;
    static constexpr int SUPERNOVA = 5;

    // Rank thresholds (seconds): a best time strictly below one holds that rank.
    static constexpr float NOOB_TIME_60M = 10.0f;
    static constexpr float NOOB_TIME_100M = 15.0f;
    static constexpr float NOOB_TIME_200M = 30.0f;
    static constexpr float NOOB_TIME_400M = 60.0f;
    static constexpr float AVERAGE_TIME_60M = 7.5f;
    static constexpr float AVERAGE_TIME_100M = 12.0f;
    static constexpr float AVERAGE_TIME_200M = 24.0f;
    static constexpr float AVERAGE_TIME_400M = 52.0f;
    static constexpr float RIVAL_TIME_60M = 7.0f;
    static constexpr float RIVAL_TIME_100M = 11.0f;
    static constexpr float RIVAL_TIME_200M = 22.0f;
    static constexpr float RIVAL_TIME_400M = 48.0f;
    static constexpr float STAR_TIME_60M = 6.5f;
    static constexpr float STAR_TIME_100M = 10.0f;
    static constexpr float STAR_TIME_200M = 20.0f;
    static constexpr float STAR_TIME_400M = 45.0f;
    static constexpr float SUPERSTAR_TIME_60M = 6.35f;
    static constexpr float SUPERSTAR_TIME_100M = 9.75f;
    static constexpr float SUPERSTAR_TIME_200M = 19.5f;
    static constexpr float SUPERSTAR_TIME_400M = 43.5f;
    static constexpr float SUPERNOVA_TIME_60M = 6.25f;
    static constexpr float SUPERNOVA_TIME_100M = 9.55f;
    static constexpr float SUPERNOVA_TIME_200M = 19.0f;
    static constexpr float SUPERNOVA_TIME_400M = 43.0f;

    /// The argument of initUnlockReqList / the tooltip that names the character-slot list.
    static constexpr std::string_view CHARACTER_SLOT = "Character Slot";

    /// Threshold of `rank` (NOOB..SUPERNOVA) in `raceEvent`, seconds; 0 for anything else.
    static float rankTime(int raceEvent, int rank);
    /// The rank a best time holds in `raceEvent` (strictly below the threshold); NONE if none
    /// or for an unknown event.
    static int rankOf(int raceEvent, float time);

    /// Once at scene start, with the stored "Character Slots": reads the unlock flags and the
    /// user's bests, derives ranks and requirement lists, sets the buttons.
    void init(int charSlots);
    /// A new user best `time` (seconds) in `raceEvent`: pays every tier reached for the first
    /// time, updates best time, ranks and lists, writes the window's texts and opens it when
    /// something was unlocked. Unknown events and NaN times are ignored.
    void updateUnlocks(int raceEvent, float time);
    /// One more character slot (stored while the count is above 0).
    void unlockCharacterSlot();
    /// One character slot used (always stored).
    void fillCharacterSlot();
    /// The tooltip text of the current rank of `raceEvent`; "" for NONE or an unknown event.
    std::string getCurrentRankString(int raceEvent) const;
    void show();
    /// Bound to the unlock window's close control.
    void hide();
    /// Recomputes the four ranks from the four best times.
    void updateRanks();
    /// Rebuilds the requirement list that unlocks `raceEvent` (200m, 400m, 60m; others none).
    void initUnlockReqList(int raceEvent);
    /// Rebuilds the character-slot list when `thingToUnlock` is CHARACTER_SLOT.
    void initUnlockReqList(std::string_view thingToUnlock);

    // --- wired in the scene ---------------------------------------------------------------
    engine::Ref<GlobalController> gc;
    engine::Ref<engine::GameObject> UnlockWindow;
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::Text> nextRankText;
    engine::Ref<engine::Text> unlockText;
    engine::Ref<engine::Button> eventSelect_100m;
    engine::Ref<engine::Button> eventSelect_200m;
    engine::Ref<engine::Button> eventSelect_400m;
    engine::Ref<engine::Button> eventSelect_60m;
    engine::Ref<engine::Button> newRacer;

    // --- run state ------------------------------------------------------------------------
    // The texts of the last update. Kept per instance rather than static: only this
    // component reads them, and statics would leak from one scene (or test) into the next.
    std::string unlockString;
    std::string rankAchieveString;
    std::string nextRankString;

    /// The user's best time per event (seconds); the largest float when there is none.
    float pb_100m = 0.0f;
    float pb_200m = 0.0f;
    float pb_400m = 0.0f;
    float pb_60m = 0.0f;
    int rank_100m = NONE;
    int rank_200m = NONE;
    int rank_400m = NONE;
    int rank_60m = NONE;
    bool unlocked_200m = false;
    bool unlocked_400m = false;
    bool unlocked_60m = false;
    /// What is still required to unlock each event (at most one entry).
    std::vector<std::string> unlockReqList_200m;
    std::vector<std::string> unlockReqList_400m;
    std::vector<std::string> unlockReqList_60m;
    /// The next slot-paying tier of each event, in the order 100m, 200m, 400m, 60m.
    std::vector<std::string> unlockReqList_characterSlot;
    /// Character slots left; creating a racer uses one.
    int characterSlots = 0;

  private:
    void unlockEvent(int raceEvent);
    void rebuildAllLists();
    engine::PreferenceStore* prefs() const;
    // Per-event views of the named fields; null for an unknown event.
    float* pbField(int raceEvent);
    int* rankField(int raceEvent);
    const int* rankField(int raceEvent) const;
    bool* unlockedField(int raceEvent);
    engine::Ref<engine::Button>* eventButton(int raceEvent);
};

}  // namespace game
