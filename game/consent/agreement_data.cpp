/*
 * Turns the publisher's JSON into an AgreementData and composes the privacy text from it. parse
 * reports bad input as a returned text, using exceptions only internally, while builtIn treats the
 * same text as fatal because the data is part of the game.
 */
#include "game/consent/agreement_data.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/consent/agreement_data_file.h"

namespace game {

namespace {

constexpr const char* PRIVACY_OPENING =
    "欢迎来到短跑! 我们非常重视您的个人信息和隐私保护。本游戏由";
// Follows the company name and ends just before the contact, so its last words must lead into an
// address.
constexpr const char* PRIVACY_BODY =
    "提供。游戏只在本机保存您的参赛者、成绩和设置; 上传成绩时, "
    "只发送您的显示名称、参赛者和比赛记录。"
    "您可以随时在开始界面清除游戏数据。如有疑问, 请联系: ";
constexpr const char* PRIVACY_CLOSING = "\n请您阅读并同意《用户协议》和《隐私政策》后开始游戏。";

// Only absence is forgiven for an optional field: one that is present but not a string throws as
// well. An empty string passes, even for a required field.
std::string stringField(const nlohmann::json& j, const char* name, bool required) {
    const auto it = j.find(name);
    if (it == j.end()) {
        if (required)
            throw std::invalid_argument(std::string("the field \"") + name + "\" is missing");
        return "";
    }
    if (!it->is_string())
        throw std::invalid_argument(std::string("the field \"") + name + "\" is not a text");
    return it->get<std::string>();
}

}  // namespace

std::variant<AgreementData, std::string> AgreementData::parse(std::string_view json) {
    try {
        const nlohmann::json j = nlohmann::json::parse(json);
        // Without this test an array such as [] would be reported as a missing title, since find
        // matches nothing outside an object.
        if (!j.is_object())
            return std::string("the agreement data is not a JSON object");
        AgreementData d;
        d.title = stringField(j, "title", true);
        d.privacyCompanyName = stringField(j, "privacyCompanyName", true);
        d.contact = stringField(j, "contact", true);
        d.companyName = stringField(j, "companyName", true);
        d.registrationNum = stringField(j, "registrationNum", true);
        d.companySprite = stringField(j, "companySprite", false);
        const auto type = j.find("copyrightType");
        // The value must be written as an integer: 1 is accepted, 1.0 and "1" are refused.
        if (type == j.end() || !type->is_number_integer() ||
            (*type != COPYRIGHT_TEXT && *type != COPYRIGHT_IMAGE))
            return std::string("the field \"copyrightType\" must be 0 or 1");
        d.copyrightType = type->get<int>();
        return d;
    } catch (const nlohmann::json::exception& e) {
        return std::string("the agreement data is not JSON: ") + e.what();
    } catch (const std::invalid_argument& e) {
        return std::string(e.what());
    }
}

// Parsed once, on the first call, and shared from then on. If parsing throws, the static stays
// uninitialised and the next call tries again.
const AgreementData& AgreementData::builtIn() {
    // The build checks nothing of the file, so a broken one fails here, at the first start.
    static const AgreementData data = [] {
        auto parsed = parse(AGREEMENT_DATA_FILE);
        if (auto* error = std::get_if<std::string>(&parsed))
            throw std::runtime_error("game/consent/agreement_data.json: " + *error);
        return std::get<AgreementData>(parsed);
    }();
    return data;
}

std::string AgreementData::privacyContent() const {
    return PRIVACY_OPENING + privacyCompanyName + PRIVACY_BODY + contact + PRIVACY_CLOSING;
}

}  // namespace game
