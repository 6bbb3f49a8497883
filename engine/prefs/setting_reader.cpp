/*
 * Checks a stored setting's type and range on every read. Both getters look the key up, return the
 * stored value when it fits, and otherwise hand its text to refuse(), which marks and logs the key
 * before the default is returned. The store is only read, so a refused value stays in it
 * unchanged.
 */
#include "engine/prefs/setting_reader.h"

#include <cmath>
#include <variant>

#include <fmt/core.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"

namespace engine {
namespace {

std::string storedText(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return formatInt(*i);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return formatFloat(*f);
    }
    return fmt::format("the {} \"{}\"", prefTypeName(value), std::get<std::string>(value));
}

}  // namespace

SettingReader::SettingReader(const PreferenceStore& prefs, Log* log) : prefs_(prefs), log_(log) {}

float SettingReader::getFloat(std::string_view key, float min, float max, float defaultValue) {
    const PrefValue* value = prefs_.find(key);
    if (value == nullptr) {
        // An absent key is not refused: it reads as 0.0 with no range check, and defaultValue is
        // not used.
        return prefs_.getFloat(key);
    }
    const float* f = std::get_if<float>(value);
    // Both bounds are included; the finite test also refuses an infinity that an infinite bound
    // would let through.
    if (f != nullptr && std::isfinite(*f) && *f >= min && *f <= max) {
        outOfRange_.erase(std::string(key));
        return *f;
    }
    refuse(key, storedText(*value), formatFloat(defaultValue));
    return defaultValue;
}

int SettingReader::getInt(std::string_view key, int min, int max, int defaultValue) {
    const PrefValue* value = prefs_.find(key);
    if (value == nullptr) {
        return prefs_.getInt(key);
    }
    const int* i = std::get_if<int>(value);
    if (i != nullptr && *i >= min && *i <= max) {
        outOfRange_.erase(std::string(key));
        return *i;
    }
    refuse(key, storedText(*value), formatInt(defaultValue));
    return defaultValue;
}

bool SettingReader::outOfRange(std::string_view key) const {
    return outOfRange_.find(key) != outOfRange_.end();
}

void SettingReader::refuse(std::string_view key, const std::string& stored,
                           const std::string& fallback) {
    outOfRange_.emplace(key);
    // logged_ is never emptied, so a key that recovers and fails again is marked again but not
    // warned about twice.
    if (log_ == nullptr || !logged_.emplace(key).second) {
        return;
    }
    log_->warn("the stored setting \"{}\" is out of range ({}): {} is used until it is set again",
               key, stored, fallback);
}

}  // namespace engine
