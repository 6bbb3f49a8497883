#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class GlobalController;

/// The tips window, shown at most three times in the player's life: before the first race,
/// before the first 400m race and on the first leaderboard visit. Each tip's flag is stored
/// before the window opens, so a tip never shows twice. The race countdown waits while the
/// window is open (tipsShowing()).
class TipsManager : public engine::Cloneable<TipsManager> {
  public:
    static constexpr std::string_view TIPS_400M_HEADER = "提示:";
    static constexpr std::string_view TIPS_400M_BODY =
        "屏幕底部的绿色条显示您的能量。如果您太快感到疲倦，请尝试调整自己的节奏!";
    static constexpr std::string_view TIPS_LEADERBOARD_HEADER = "<color=#000561>Tip:</color>";
    static constexpr std::string_view TIPS_LEADERBOARD_BODY =
        "单击任何分数以获取该玩家的幽灵。然后，您可以在开始比赛时通过选择它来与它比赛!";

    engine::Ref<GlobalController> gc;
    engine::Ref<engine::GameObject> TipsWindow;
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> bodyText0;
    engine::Ref<engine::Text> bodyText1;
    /// Two buttons in the window that show the leg controls in the first-race tip.
    engine::Ref<engine::GameObject> controlsButtonL;
    engine::Ref<engine::GameObject> controlsButtonR;
    /// True while the window is open.
    bool isShowing = false;

    /// The first-race tip, as authored in the window: sets hasFirstRace (also stored), shows.
    void showTips_firstRace();
    /// The energy tip of the first 400m: sets hasFirstRace_400m (also stored), shows.
    void showTips_400m();
    /// The ghost tip of the first leaderboard visit: sets hasFirstLeaderboard (also stored).
    void showTips_leaderboard();
    /// Opens the window; isShowing.
    void show();
    /// Bound to the window's close control: closes it; not isShowing.
    void hide();
    /// What the countdown waits on: the window is open.
    bool tipsShowing() const { return isShowing; }

  private:
    void setTexts(std::string_view header, std::string_view body0, std::string_view body1,
                  bool controlsShown);
    void storeFlag(std::string_view key);
    void keepAuthored();

    // The window's authored first-race content, kept when another tip first overwrites it.
    bool authoredKept_ = false;
    std::string authoredHeader_;
    std::string authoredBody0_;
    std::string authoredBody1_;
};

}  // namespace game
