#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class LeaderboardManager;

/// One row of the leaderboard screen: a place, a player, a racer and a score. Pressing a
/// time row downloads that player's racer as a ghost; its friend button (child "Add Friend
/// Button", beside the row) adds the player to the user's friends.
class LeaderboardEntryButtonController
    : public engine::Cloneable<LeaderboardEntryButtonController> {
  public:
    /// The row's tint once its download started.
    static constexpr glm::vec4 DOWNLOAD_TINT{0.37f, 0.37f, 1.0f, 1.0f};
    /// Name of the download routine this row owns.
    static constexpr const char* DOWNLOAD_ROUTINE = "downloadRacer";
    static constexpr const char* FRIEND_ROUTINE = "addFriend";
    static constexpr std::string_view FRIEND_BUTTON = "Add Friend Button";

    engine::Ref<LeaderboardManager> lbm;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> image;
    /// Shown only where the manager offers adding the row's player (canBefriend).
    engine::Ref<engine::Button> friendButton;
    int raceEvent = 0;
    std::string pfid;
    /// 0-based place.
    int position = 0;
    std::string userName;
    /// Seconds on a race board, points on a score board.
    float score = 0.0f;
    std::string racerName;
    std::string date;

    /// Fills the row and its texts ("Text_Placing", "Text_Username", "Text_Racername",
    /// "Text_Score"); a score-board row cannot be pressed. The friend button shows where the
    /// manager offers it.
    void init(engine::Ref<LeaderboardManager> _lbm, int _raceEvent, std::string _pfid,
              int _position, std::string _userName, float _score, std::string _racerName,
              std::string _date, std::string _reaction = {});
    /// Bound to the row's click: starts the manager's download, owned by this row, and
    /// tints the row.
    void downloadRacer();
    /// Bound to the friend button's click: starts the manager's adding, owned by this row.
    void addFriend();
    /// The player is a friend now: the friend button says so and takes no more clicks.
    void showBefriended();
    /// Does nothing.
    void showTooltip() {}
    /// Hides the screen's tooltip.
    void hideTooltip();
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
