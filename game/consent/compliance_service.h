#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Log;
}

namespace game {

/// The game's local stand-in for the advert and compliance service a publisher's platform
/// would supply: adverts show nothing and are logged, the pages open as readable panels in
/// the game, the home-screen shortcut is a desktop entry, exit and clear data go back to the
/// session that owns the run.
class ComplianceService {
  public:
    enum class Page { PrivacyPolicy, CustomerService, MoreGames };

    /// Each is optional; an unset one is logged and does nothing.
    struct Hooks {
        std::function<void()> exitApplication;
        /// Opens a panel with `title` and `text` over the screen.
        std::function<void(const std::string& title, const std::string& text)> openPanel;
        /// Asks the player to confirm, then moves the store aside and restarts.
        std::function<void()> clearData;
    };

    /// `log` may be null.
    ComplianceService(engine::Log* log, Hooks hooks);
    /// The game scene hands its panels over once it is built.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    void showWhiteAdvert();
    void showBlackAdvert();
    void exitApplication();
    /// Writes the game's desktop entry into `applicationsDir()`; the error text when it
    /// cannot, nullopt when it did.
    std::optional<std::string> createShortcut();
    void openPage(Page page);
    void clearData();
    void hideAntiAddictionPanel();
    void switchOffAntiAddictionLog();

    /// $XDG_DATA_HOME/applications, or ~/.local/share/applications without it.
    static std::filesystem::path applicationsDir();
    /// The desktop entry that starts `executable`.
    static std::string desktopEntry(const std::filesystem::path& executable);
    /// The panel texts of each page.
    static std::string pageTitle(Page page);
    static std::string pageText(Page page);

  private:
    void info(const std::string& line) const;

    engine::Log* log_;
    Hooks hooks_;
};

}  // namespace game
