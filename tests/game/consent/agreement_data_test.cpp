/*
 * Checks how the agreement's JSON is read and how a desktop shortcut is written. parse() gives
 * back either the data or a text naming the problem, and the tests look for a telling part of that
 * text instead of its full wording. The shortcut test writes real files below a temporary
 * XDG_DATA_HOME, first where a folder can be made and then where it cannot. It changes the
 * environment of the whole process, so the variable is unset at the end.
 */
#include "game/consent/agreement_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/consent/compliance_service.h"

namespace game {
namespace {

constexpr const char* GOOD =
    R"({"title": "协议", "privacyCompanyName": "甲公司", "contact": "a@b.c",
  "copyrightType": 1, "companyName": "甲", "registrationNum": "R1", "companySprite": "logo.png"})";

TEST(AgreementData, TheBuiltInFileParsesAndThePrivacyTextNamesCompanyAndContact) {
    const AgreementData& data = AgreementData::builtIn();
    EXPECT_FALSE(data.title.empty());
    const std::string privacy = data.privacyContent();
    EXPECT_NE(privacy.find(data.privacyCompanyName), std::string::npos);
    EXPECT_NE(privacy.find(data.contact), std::string::npos);

    const auto parsed = AgreementData::parse(GOOD);
    ASSERT_TRUE(std::holds_alternative<AgreementData>(parsed));
    EXPECT_EQ(std::get<AgreementData>(parsed).copyrightType, AgreementData::COPYRIGHT_IMAGE);
    EXPECT_EQ(std::get<AgreementData>(parsed).companySprite, "logo.png");
}

TEST(AgreementData, BadDataNamesWhatIsWrong) {
    struct Case {
        std::string json;
        const char* error;
    };
    const std::string good = GOOD;
    // The last three cases are valid but for the one field named in the error, so no other check
    // can be the one that answers. They also separate a missing title from one of the wrong type,
    // and 2 is the first number past the allowed 0 and 1.
    const Case cases[] = {
        {"{", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"privacyCompanyName": "a", "contact": "b", "copyrightType": 0, "companyName": "c",
             "registrationNum": "d"})",
         "\"title\" is missing"},
        {R"({"title": 5, "privacyCompanyName": "a", "contact": "b", "copyrightType": 0,
             "companyName": "c", "registrationNum": "d"})",
         "\"title\" is not a text"},
        {R"({"title": "t", "privacyCompanyName": "a", "contact": "b", "copyrightType": 2,
             "companyName": "c", "registrationNum": "d"})",
         "\"copyrightType\" must be 0 or 1"},
    };
    for (const Case& c : cases) {
        const auto parsed = AgreementData::parse(c.json);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.json;
        EXPECT_NE(std::get<std::string>(parsed).find(c.error), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

TEST(ComplianceService, TheShortcutIsADesktopEntryUnderXdgDataHome) {
    const auto home =
        std::filesystem::temp_directory_path() /
        ("sprint-shortcut-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The folder name can repeat between runs, so whatever an earlier run left is removed first.
    std::filesystem::remove_all(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // One service makes both calls while the variable changes in between, so the folder has to be
    // looked up on each call.
    ComplianceService service(nullptr, {});
    EXPECT_EQ(service.createShortcut(), std::nullopt);
    const auto file = home / "applications" / "sprint.desktop";
    std::ifstream in(file);
    // The extra parentheses keep this line from being parsed as a function declaration.
    const std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
    // The leading line break makes the key start its own line instead of matching inside another
    // value.
    EXPECT_NE(entry.find("\nExec=\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos) << entry;
    EXPECT_FALSE(std::filesystem::exists(home / "applications" / "sprint.desktop.part"));

    // A folder that cannot be made is a clear error, not a half-written entry.
    std::ofstream(home / "blocked") << "a file";
    ::setenv("XDG_DATA_HOME", (home / "blocked").c_str(), 1);
    // XDG_DATA_HOME now names a plain file, so no applications folder can be made below it.
    const auto error = service.createShortcut();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("sprint.desktop"), std::string::npos) << *error;
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace game
