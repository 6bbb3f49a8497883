/*
 * Answers the game's advert, exit, shortcut, page and data requests on the local machine. Requests
 * that need the rest of the game are logged and passed to a hook if one is set, and the advert and
 * anti-addiction calls end at the log line. Only createShortcut touches the disk, building its
 * file from applicationsDir and desktopEntry. The page texts come from the built-in agreement
 * data.
 */
#include "game/consent/compliance_service.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/log/log.h"
#include "game/consent/agreement_data.h"

namespace game {

namespace {

constexpr const char* DESKTOP_FILE = "sprint.desktop";

// Linux links /proc/self/exe to the running program's file. Where the link cannot be read, the
// bare name is used, which leaves finding the program to the launcher's search path.
std::filesystem::path runningExecutable() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("sprint") : self;
}

}  // namespace

ComplianceService::ComplianceService(engine::Log* log, Hooks hooks)
    : log_(log), hooks_(std::move(hooks)) {}

void ComplianceService::info(const std::string& line) const {
    if (log_)
        log_->info("{}", line);
}

void ComplianceService::showWhiteAdvert() {
    info("advert (white kind) asked for: this build shows no adverts");
}

void ComplianceService::showBlackAdvert() {
    info("advert (black kind) asked for: this build shows no adverts");
}

void ComplianceService::exitApplication() {
    info("exit asked for");
    if (hooks_.exitApplication)
        hooks_.exitApplication();
}

std::optional<std::string> ComplianceService::createShortcut() {
    const std::filesystem::path dir = applicationsDir();
    const std::filesystem::path file = dir / DESKTOP_FILE;
    // Written beside and renamed over, so a failed write never leaves half an entry.
    const std::filesystem::path partial = dir / (std::string(DESKTOP_FILE) + ".part");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool written = false;
    // The stream lives in this block so that the file is closed before the rename.
    if (!ec) {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << desktopEntry(runningExecutable());
        // The stream remembers a failed open or write, so this one test after the flush covers all
        // three steps.
        written = static_cast<bool>(out.flush());
    }
    // The partial file is in the same directory, so the rename stays on one file system and
    // replaces an older entry in one step.
    if (written)
        std::filesystem::rename(partial, file, ec);
    if (!written || ec) {
        // This call overwrites ec, so the system's reason is gone by now and the message names
        // only the path. Removing a file that was never created does no harm.
        std::filesystem::remove(partial, ec);
        const std::string error = "cannot write the shortcut " + file.string();
        if (log_)
            log_->error("{}", error);
        return error;
    }
    info("shortcut written: " + file.string());
    return std::nullopt;
}

void ComplianceService::openPage(Page page) {
    info("page opened: " + pageTitle(page));
    // The text is built only when there is a panel to show it, so without the hook the agreement
    // data is not read here.
    if (hooks_.openPanel)
        hooks_.openPanel(pageTitle(page), pageText(page));
}

void ComplianceService::clearData() {
    info("clearing the game's data asked for");
    if (hooks_.clearData)
        hooks_.clearData();
}

void ComplianceService::hideAntiAddictionPanel() {
    info("anti-addiction loading panel: none in this build");
}

void ComplianceService::switchOffAntiAddictionLog() {
    info("anti-addiction log canvas: none in this build");
}

std::filesystem::path ComplianceService::applicationsDir() {
    // An empty variable counts as unset. Without a usable HOME either, the path becomes relative
    // to the working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "applications";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/applications";
}

std::string ComplianceService::desktopEntry(const std::filesystem::path& executable) {
    // The quotes around the executable keep a path with spaces together as one argument.
    return "[Desktop Entry]\nType=Application\nName=短跑\nName[en]=sprint\n"
           "Comment=田径短跑游戏\nIcon=sprint\nExec=\"" +
           executable.string() + "\"\nTerminal=false\nCategories=Game;SportsGame;\n";
}

std::string ComplianceService::pageTitle(Page page) {
    switch (page) {
        case Page::PrivacyPolicy:
            return "隐私政策";
        case Page::CustomerService:
            return "客服";
        case Page::MoreGames:
            return "更多游戏";
    }
    return "";
}

std::string ComplianceService::pageText(Page page) {
    const AgreementData& data = AgreementData::builtIn();
    switch (page) {
        case Page::PrivacyPolicy:
            return data.privacyContent();
        case Page::CustomerService:
            return "遇到问题或有建议? 请写信给 " + data.contact + ", 我们会尽快回复。";
        case Page::MoreGames:
            return data.companyName + " 的更多游戏即将推出, 敬请期待!";
    }
    return "";
}

}  // namespace game
