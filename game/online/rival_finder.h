#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace game {

class GlobalController;

/// The setup screen's "Rival Button": the leaderboard entry just above the player's place in
/// the chosen event, downloaded once as a saved ghost (as a leaderboard download is) and
/// selected in the ghost list for the next race. Offline, without a place, or first, it
/// says why in the notification line.
class RivalFinder : public engine::Cloneable<RivalFinder> {
  public:
    static constexpr std::string_view OFFLINE_TEXT = "离线: 找不到对手";
    static constexpr std::string_view NO_PLACE_TEXT = "你在这个项目还没有名次, 没有对手";
    static constexpr std::string_view FIRST_TEXT = "你是第一名, 没有对手";
    static constexpr std::string_view FAILED_TEXT = "对手下载失败";
    static constexpr std::string_view ADDED_TEXT = "对手已加入: ";
    static constexpr float NOTICE_SECONDS = 4.0f;
    static constexpr const char* ROUTINE = "rivalRoutine";

    engine::Ref<GlobalController> gc;
    /// The last thing the finder said (also shown in the notification line).
    std::string lastNotice;

    /// Finds and adds the rival of the event chosen on the setup screen.
    void findRival();

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    engine::Routine rivalRoutine(int raceEvent);
    /// The saved ghost already downloaded for this entry, if it is still saved.
    std::optional<std::string> keptRival(int raceEvent, const std::string& entry) const;
    /// Builds the ghost list of the event afresh (the new ghost among them).
    void showGhosts(int raceEvent);
    void tell(std::string text);
};

}  // namespace game
