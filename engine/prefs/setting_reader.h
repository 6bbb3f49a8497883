#pragma once

#include <set>
#include <string>
#include <string_view>

namespace engine {

class Log;
class PreferenceStore;

/// Reads stored settings with the range each may hold. A stored value outside it (NaN, an
/// absurd number, another type) reads as the setting's default, is logged once per key for
/// the life of the reader, and stays stored until the user sets the setting again: a damaged
/// store then starts with sound settings and loses nothing. An absent key reads as the store
/// reads it (0 or 0.0).
class SettingReader {
  public:
    /// The store and log (may be null) must outlive the reader.
    SettingReader(const PreferenceStore& prefs, Log* log);

    float getFloat(std::string_view key, float min, float max, float defaultValue);
    int getInt(std::string_view key, int min, int max, int defaultValue);
    /// Whether the stored value of `key` was out of range at its last read.
    bool outOfRange(std::string_view key) const;

  private:
    void refuse(std::string_view key, const std::string& stored, const std::string& fallback);

    const PreferenceStore& prefs_;
    Log* log_;
    std::set<std::string, std::less<>> logged_;
    std::set<std::string, std::less<>> outOfRange_;
};

}  // namespace engine
