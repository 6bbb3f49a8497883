#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

namespace game {

class GlobalController;
class LeaderboardEntryButtonController;
class PlayFabManager;
class TooltipController;

/// Runs the leaderboard screen: one board at a time, of all players or of friends, page by
/// page of ten rows, the jump to the user's own page, and downloading a time row's racer as
/// a saved ghost; the user's display name on the service, and adding a row's player as a
/// friend. All online work goes through the adapter (gc->playFabManager).
class LeaderboardManager : public engine::Component {
  public:
    static constexpr int GLOBAL = 0;
    static constexpr int FRIENDS = 1;
    /// Rows a page holds: page p shows places 10p to 10p+9.
    static constexpr int PAGE_SIZE = 10;
    static constexpr std::string_view GLOBAL_HEADER = "全球排行";
    static constexpr std::string_view FRIENDS_HEADER = "朋友排行";
    /// The tooltip after a download, for DOWNLOADED_SECONDS.
    static constexpr std::string_view DOWNLOADED_TEXT = "Downloaded!";
    /// The tooltip when a download's entry could not be read.
    static constexpr std::string_view DOWNLOAD_FAILED_TEXT = "Download failed!";
    static constexpr float DOWNLOADED_SECONDS = 3.0f;
    /// Tag of the racer object a download is built as.
    static constexpr const char* DOWNLOAD_TAG = "Ghost (Back End)";
    /// Tooltips of renaming and of adding a friend; a refusal follows its text with the
    /// service's reason.
    static constexpr std::string_view RENAMED_TEXT = "名字已改为 ";
    static constexpr std::string_view RENAME_FAILED_TEXT = "改名失败: ";
    static constexpr std::string_view FRIEND_ADDED_TEXT = "已加为好友: ";
    static constexpr std::string_view FRIEND_FAILED_TEXT = "加好友失败: ";
    static constexpr float NOTICE_SECONDS = 3.0f;
    /// The label of a row's friend button once its player is a friend.
    static constexpr std::string_view BEFRIENDED_LABEL = "已加";
    static constexpr const char* RENAME_ROUTINE = "renameRoutine";
    /// Names of the two loading routines (a new load stops the old ones).
    static constexpr const char* PAGE_ROUTINE = "pageRoutine";
    static constexpr const char* OWN_PLACE_ROUTINE = "ownPlaceRoutine";

    /// The board buttons, each bound to init with its board id.
    std::vector<engine::Ref<engine::Button>> eventButtons;
    /// Shown while a page loads.
    engine::Ref<engine::GameObject> loadingIcon;
    int leaderboardMode = GLOBAL;
    engine::Ref<engine::Text> headerText;
    /// Shown when the user is not signed in or the read failed.
    engine::Ref<engine::GameObject> noConnectionIndicator;
    /// Shown while no board is chosen.
    engine::Ref<engine::GameObject> selectEventIndicator;
    engine::Ref<GlobalController> gc;
    /// Parent of the rows, in display order.
    engine::Ref<engine::GameObject> grid;
    /// The inactive row every row is copied from (LeaderboardEntryButtonController, Button,
    /// Image and the four texts).
    engine::Ref<engine::GameObject> entryTemplate;
    /// Canvas units from one row to the next, downwards from the template's place.
    float rowSpacing = 0.0f;
    int selectedRaceEvent = 0;
    /// The page shown, from 0.
    int pageNum = 0;
    /// Pieces of the last page text (entries plus one); 10 while a page loads.
    int entriesOnPage = 0;
    engine::Ref<TooltipController> tooltipController;
    engine::Ref<engine::Text> pageNumText;
    engine::Ref<engine::Text> yourRankNumText;
    /// Jumps to the user's page; interactable only after the user's own entry was read.
    engine::Ref<engine::Button> yourRankButton;
    /// The user's display name on the service, filled on entry; the rename button sends it.
    engine::Ref<engine::InputField> displayNameInput;

    /// Every entry to the screen (the manager sits on the screen's object): global mode and
    /// no board chosen.
    void onEnable() override;
    /// Stores the mode and writes the header text.
    void setLeaderboardMode(int mode);
    /// GLOBAL becomes FRIENDS, anything else GLOBAL (the next load uses it).
    void toggleLeaderboardMode();
    /// No rows; the choose-a-board indicator.
    void setEmpty();
    /// init(raceEvent, true).
    void init(int raceEvent);
    /// Loads page pageNum (page 0 when fromPageZero) of board `raceEvent`.
    void init(int raceEvent, bool fromPageZero);
    void refresh();
    /// Only when the last page was full.
    void nextPage();
    /// Only after page 0.
    void prevPage();
    /// The page that holds the user's place.
    void getLeaderboardAroundThisUser();
    /// The download of player `pfid`'s racer on board `raceEvent` as a new saved ghost.
    engine::Routine downloadRacer(int raceEvent, std::string pfid);
    /// Sends the display name input's text as the user's new display name; the tooltip says
    /// how it went.
    void renameUser();
    /// Adds the player of `row` to the user's friends; the row shows it once the service has,
    /// the tooltip says how it went. Run by the row (it stops with it).
    engine::Routine addFriend(engine::Ref<LeaderboardEntryButtonController> row);
    /// Whether a row of player `pfid` offers adding them: not the user's own row, and not on
    /// the friends board (they are friends already).
    bool canBefriend(const std::string& pfid) const;
    /// Destroys every row.
    void clearGrid();
    void setEntryButtonsEnabled(bool enabled);
    /// The loading icon on, the board buttons locked.
    void disableEventButtons();
    void enableEventButtons();
    /// The rows now under grid (rows destroyed this frame excluded).
    std::vector<engine::Ref<engine::GameObject>> rows() const;
    /// The entry the adapter read last stored as a new saved ghost: its racer ID, or none
    /// (logged) when it cannot be.
    std::optional<std::string> saveDownload(int raceEvent);

  private:
    engine::Routine pageRoutine(int raceEvent, int page);
    engine::Routine renameRoutine(std::string name);
    void notice(std::string text);
    engine::Routine ownPlaceRoutine();
    engine::Ref<PlayFabManager> adapter() const;
    void fillPage(int raceEvent, const std::string& page);
};

}  // namespace game
