// sprint-prefs: reads and writes the game's preference store from the command line, for tests
// and for looking into a player's settings.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <optional>

#include "engine/log/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"

namespace {

using engine::PreferenceStore;
using engine::PrefValue;

constexpr int EXIT_FAILED = 1;
/// The store was read but is damaged: what was printed is what could still be read.
constexpr int EXIT_DAMAGED = 3;

/// Thrown for a request the tool refuses (missing key, bad value); main prints it.
struct ToolError {
    std::string message;
};

std::filesystem::path storeFile(const std::filesystem::path& dataDir) {
    return dataDir / PreferenceStore::FILE_NAME;
}

/// The store to read from, read without changing anything: a store that does not exist yet
/// reads as empty and is not created; a damaged one reads as what can still be read, its damage
/// named for main to report. Only the game salvages a damaged store.
engine::StoreReading openForReading(const std::filesystem::path& dataDir, engine::Log& log) {
    const auto file = storeFile(dataDir);
    if (!std::filesystem::exists(file)) {
        return {PreferenceStore::inMemory(&log), {}, false};
    }
    return PreferenceStore::openReadOnly(file, &log);
}

/// Prints the damage a reading found; whether there was any.
bool reportDamage(const engine::StoreReading& reading) {
    for (const std::string& line : reading.damage) {
        std::fprintf(stderr, "sprint-prefs: %s\n", line.c_str());
    }
    return !reading.damage.empty();
}

/// A value as `get` prints it: floats in the save format's number text.
std::string valueText(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return engine::formatInt(*i);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return engine::formatFloat(*f);
    }
    return std::get<std::string>(value);
}

/// A JSON string; a stored string need not be valid UTF-8, JSON must be.
std::string jsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// One line, keys sorted, in the form the tests read:
/// {"Camera Distance": {"type": "float", "value": "0.5"}, "Theme": {"type": "int", "value": 0}}
void dump(const PreferenceStore& store) {
    std::string out = "{";
    for (const std::string& key : store.keys()) {
        const PrefValue& value = *store.find(key);
        const std::string text = valueText(value);
        if (out.size() > 1) {
            out += ", ";
        }
        out += jsonString(key) + R"(: {"type": ")" + std::string(engine::prefTypeName(value)) +
               R"(", "value": )" + (std::holds_alternative<int>(value) ? text : jsonString(text)) +
               "}";
    }
    std::cout << out << "}\n";
}

void get(const PreferenceStore& store, const std::string& key) {
    const PrefValue* value = store.find(key);
    if (value == nullptr) {
        throw ToolError{"no key \"" + key + "\" in the store"};
    }
    std::cout << valueText(*value) << '\n';
}

PrefValue parseValue(const std::string& type, const std::string& text) {
    if (type == "int") {
        if (auto value = engine::parseInt(text)) {
            return *value;
        }
        throw ToolError{"\"" + text + "\" is not an int"};
    }
    if (type == "float") {
        if (auto value = engine::parseFloat(text)) {
            return *value;
        }
        throw ToolError{"\"" + text + "\" is not a float"};
    }
    return text;
}

void set(const std::filesystem::path& dataDir, const std::string& key, const std::string& type,
         const std::string& text, engine::Log& log) {
    PrefValue value = parseValue(type, text);  // before touching anything
    const auto file = storeFile(dataDir);
    if (std::filesystem::exists(file)) {
        if (const engine::StoreReading reading = PreferenceStore::openReadOnly(file, &log);
            reading.salvageNeeded) {
            reportDamage(reading);
            throw ToolError{"the store is damaged and was left as it is; the game salvages it "
                            "when it next starts"};
        }
    }
    engine::ensureDataDir(dataDir);
    PreferenceStore store(storeFile(dataDir), &log);
    store.set(key, std::move(value));
    if (!store.commit()) {
        throw ToolError{"the value could not be saved"};
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads and writes the sprint preference store."};
    app.require_subcommand(1);
    app.fallthrough();
    std::string dataDir = engine::defaultDataDir().string();
    app.add_option("--data-dir", dataDir, "the game's data directory")->capture_default_str();

    CLI::App* dumpCommand = app.add_subcommand("dump", "prints the whole store as one JSON object");
    CLI::App* getCommand = app.add_subcommand("get", "prints the value of one key");
    CLI::App* setCommand = app.add_subcommand("set", "writes the value of one key");
    std::string key;
    std::string type;
    std::string text;
    getCommand->add_option("KEY", key, "the key")->required();
    setCommand->add_option("KEY", key, "the key")->required();
    setCommand->add_option("TYPE", type, "int, float or string")
        ->required()
        ->check(CLI::IsMember({"int", "float", "string"}));
    setCommand->add_option("VALUE", text, "the value (floats as in the save format)")->required();
    CLI11_PARSE(app, argc, argv);

    engine::Log log;  // stderr only: the game's log.txt is the game's
    log.addStderr();
    try {
        if (dumpCommand->parsed() || getCommand->parsed()) {
            const engine::StoreReading reading = openForReading(dataDir, log);
            // What reads is still printed: the damage is a finding, not a reason to hide it.
            const bool damaged = reportDamage(reading);
            if (dumpCommand->parsed()) {
                dump(reading.store);
            } else {
                get(reading.store, key);
            }
            if (damaged) {
                return EXIT_DAMAGED;
            }
        } else if (setCommand->parsed()) {
            set(dataDir, key, type, text, log);
        }
    } catch (const ToolError& e) {
        std::fprintf(stderr, "sprint-prefs: %s\n", e.message.c_str());
        return EXIT_FAILED;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sprint-prefs: %s\n", e.what());
        return EXIT_FAILED;
    }
    return 0;
}
