// The sound rows of the settings window, used as a player uses them, and what the next start
// makes of the stored choices, bad ones included.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/log/log_recorder.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/race/audio_controller.h"
#include "game/race/music_manager.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

/// A slider of the range 0 to 1 moves this much for a pixel (about 280 pixels across at 1280 x
/// 720); the race sounds' slider covers a fifth of that range.
constexpr float ONE_PIXEL = 0.004f;

class SoundSettings : public test_support::SessionTest {
  protected:
    /// A store holding only `key` = `value`, as it would be once a racer exists (a first start
    /// resets the settings).
    void storeBeforeStart(std::string_view key, engine::PrefValue value) {
        stopGame();
        engine::PreferenceStore prefs(dataDir() / engine::PreferenceStore::FILE_NAME);
        prefs.deleteAll();
        prefs.setInt(PrefKeys::HAS_INITIAL_SETUP, 1);
        prefs.setFloat(PrefKeys::AUDIO_VOLUME, 0.04f);  // as the first start left it
        prefs.set(key, std::move(value));
        prefs.commit();
    }
    bool waitForScreen(const std::string& name) {
        for (int f = 0; f < 600; ++f) {
            if (session().currentScreen() == name)
                return true;
            runFrames(1);
        }
        return false;
    }
    /// The person's mouse presses and lets go on the control `name`, `across` of the way from
    /// its left edge.
    void clickOn(const std::string& name, float across = 0.5f) {
        const auto found = session().world().scene.find(name);
        ASSERT_TRUE(found) << name;
        const engine::Rect r = found->getComponent<engine::RectTransform>()->screenRect();
        const glm::vec2 at = sdl({r.x + r.width * across, r.y + r.height * 0.5f});
        ASSERT_FALSE(person().pointerButton(at, true));
        runFrames(2);
        ASSERT_FALSE(person().pointerButton(at, false));
        runFrames(2);
    }
};

TEST_F(SoundSettings, TheChoicesAreStoredAsMadeAndHoldAtTheNextStart) {
    storeBeforeStart(PrefKeys::AUDIO_VOLUME, 0.04f);
    GameSession& first = startGame();
    ASSERT_TRUE(waitForScreen("Empty Screen"));
    clickOn("Welcome Close Button");
    ASSERT_TRUE(waitForScreen("Start Screen"));
    clickOn("Settings Button");
    clickOn("Music Toggle");
    EXPECT_EQ(first.prefs().getInt(PrefKeys::MUSIC_ON, -1), 0);
    EXPECT_EQ(first.gc().musicManager->audio->volume, 0.0f);
    // Turned up while muted: stored, heard once the music is back on.
    clickOn("Music Volume Slider", 0.75f);
    EXPECT_EQ(first.gc().musicManager->audio->volume, 0.0f);
    EXPECT_NEAR(first.prefs().getFloat(PrefKeys::MUSIC_VOLUME), 0.75f, ONE_PIXEL);
    clickOn("Music Toggle");
    EXPECT_EQ(first.prefs().getInt(PrefKeys::MUSIC_ON, -1), 1);
    EXPECT_NEAR(first.gc().musicManager->audio->volume, 0.75f, ONE_PIXEL);
    clickOn("Sound Volume Slider", 0.5f);
    EXPECT_NEAR(first.prefs().getFloat(PrefKeys::AUDIO_VOLUME), 0.1f, ONE_PIXEL * 0.2f);
    clickOn("Music Toggle");
    runFrames(5);

    GameSession& second = startGame(30);
    const MusicManager& music = *second.gc().musicManager;
    EXPECT_FALSE(music.sound);
    EXPECT_EQ(music.audio->volume, 0.0f);
    EXPECT_NEAR(music.audioSlider->value(), 0.75f, ONE_PIXEL);
    EXPECT_EQ(music.audioButtonText->text, MusicManager::MUSIC_OFF_TEXT);
    // The race sounds play at five times the stored 0.1.
    const AudioController& sounds = *second.gc().audioController;
    EXPECT_NEAR(sounds.soundVolume, 0.5f, ONE_PIXEL);
    EXPECT_NEAR(sounds.audioSources[AudioController::GUNSHOT]->volume, 0.5f, ONE_PIXEL);
    EXPECT_NEAR(sounds.volumeSlider->value(), 0.1f, ONE_PIXEL * 0.2f);
}

TEST_F(SoundSettings, BadStoredVolumesAreLoggedPlayTheDefaultAndStayStored) {
    struct Case {
        std::string_view key;
        engine::PrefValue stored;
        bool bad;
        float music, sounds;  // the music's volume, the race sounds' volume
    };
    const Case cases[] = {
        {PrefKeys::MUSIC_VOLUME, 3.0f, true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_VOLUME, -0.1f, true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_VOLUME, NAN, true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_VOLUME, std::string("loud"), true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_VOLUME, 1, true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_ON, 5, true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_ON, std::string("off"), true, 0.4f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, NAN, true, 0.4f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, INFINITY, true, 0.4f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, 1.5f, true, 0.4f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, -0.04f, true, 0.4f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, std::string("0.04"), true, 0.4f, 0.2f},
        {PrefKeys::MUSIC_VOLUME, 0.7f, false, 0.7f, 0.2f},
        {PrefKeys::AUDIO_VOLUME, 0.1f, false, 0.4f, 0.5f},
        {PrefKeys::AUDIO_VOLUME, 0.0f, false, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        storeBeforeStart(c.key, c.stored);
        GameSession& game = startGame(5);
        const MusicManager& music = *game.gc().musicManager;
        const AudioController& sounds = *game.gc().audioController;
        const std::string what = std::string(c.key) + " = " + engine::prefTypeName(c.stored).data();
        EXPECT_TRUE(music.sound) << what;
        EXPECT_FLOAT_EQ(music.audio->volume, c.music) << what;
        EXPECT_FLOAT_EQ(sounds.soundVolume, c.sounds) << what;
        EXPECT_FLOAT_EQ(sounds.audioSources[AudioController::GUNSHOT]->volume, c.sounds) << what;
        EXPECT_EQ(game.logRecorder()->contains(engine::LogLevel::warn, c.key), c.bad) << what;
        // The store keeps what it held.
        const engine::PrefValue* kept = game.prefs().find(c.key);
        ASSERT_NE(kept, nullptr) << what;
        EXPECT_EQ(kept->index(), c.stored.index()) << what;
        EXPECT_FALSE(game.audio().played().empty()) << what << ": the music plays";
    }
}

}  // namespace
}  // namespace game
