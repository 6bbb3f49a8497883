#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace game {

/// Who publishes the game and how to reach them, shown by the consent scene. Read from
/// game/consent/agreement_data.json, which the build puts inside the game.
struct AgreementData {
    /// 0: the company name and registration number as text; 1: the company image.
    static constexpr int COPYRIGHT_TEXT = 0;
    static constexpr int COPYRIGHT_IMAGE = 1;

    std::string title;
    std::string privacyCompanyName;
    std::string contact;
    int copyrightType = COPYRIGHT_TEXT;
    std::string companyName;
    std::string registrationNum;
    /// The company image's file; empty when there is none.
    std::string companySprite;

    /// Parses the JSON form; an error text names the field that is missing or wrong.
    static std::variant<AgreementData, std::string> parse(std::string_view json);
    /// The data the game was built with.
    static const AgreementData& builtIn();
    /// The privacy text: fixed opening, the company, fixed body, the contact, fixed closing.
    std::string privacyContent() const;
};

}  // namespace game
