// The stadium's sound components on their own, heard through the silent, accounting sound.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/race/audio_controller.h"
#include "game/race/music_manager.h"
#include "game/race/racer_audio.h"
#include "game/race/spectator_animator.h"
#include "game/race/spectator_controller.h"
#include "game/shell/pref_keys.h"
#include "tests/game/audio/audio_world.h"

namespace game {
namespace {

using test_support::AudioWorld;
constexpr float FRAME = 1.0f / 60.0f;

// Fills the slots in index order, so constants such as GUNSHOT index audioSources directly. The 3
// s clips carry their slot number in their name.
engine::Ref<AudioController> controllerIn(AudioWorld& w) {
    auto controller = w.world.scene.createObject("Audio Controller")->addComponent<AudioController>();
    for (int k = 0; k < AudioController::SLOT_COUNT; ++k)
        controller->audioSources.push_back(
            w.source("Slot " + std::to_string(k), AudioWorld::clip("slot" + std::to_string(k), 3.0f)));
    return controller;
}

TEST(AudioController, SetVolumeScalesEverySourceAndStoresWhatItWasGiven) {
    AudioWorld w;
    auto controller = controllerIn(w);
    // The sources play at five times the given value, 0.04 becoming 0.2 and 0.1 further down
    // becoming 0.5, while the store keeps the unscaled number.
    controller->setVolume(0.04f);
    EXPECT_FLOAT_EQ(controller->soundVolume, 0.2f);
    for (const auto& source : controller->audioSources)
        EXPECT_FLOAT_EQ(source->volume, 0.2f);
    EXPECT_FLOAT_EQ(w.prefs.getFloat(PrefKeys::AUDIO_VOLUME), 0.04f);

    // Start-up applies the stored value without writing it back.
    w.prefs.setFloat(PrefKeys::AUDIO_VOLUME, 7.0f);
    // The 7 in the store is a marker: applying 0.1 must leave it there, whereas a write-back would
    // replace it.
    controller->applyVolume(0.1f);
    EXPECT_FLOAT_EQ(controller->audioSources[AudioController::GUNSHOT]->volume, 0.5f);
    EXPECT_FLOAT_EQ(w.prefs.getFloat(PrefKeys::AUDIO_VOLUME), 7.0f);
}

TEST(AudioController, DelaysRoundToWholeSecondsHalvesToEven) {
    struct Case {
        float delay;
        float startsAt;
    };
    // The halves tell the rounding rule apart: 0.5 goes to 0 and 2.5 to 2, where rounding halves
    // up would give 1 and 3.
    for (const Case c : {Case{0.4f, 0.0f}, Case{0.5f, 0.0f}, Case{0.6f, 1.0f}, Case{1.5f, 2.0f},
                         Case{2.5f, 2.0f}, Case{3.49f, 3.0f}}) {
        // A new world for each case keeps the record of played sounds down to that case's one
        // gunshot.
        AudioWorld w;
        auto controller = controllerIn(w);
        w.world.runFrames(1, FRAME);
        const float from = w.world.time.time();
        controller->playSound(AudioController::GUNSHOT, c.delay);
        // 240 frames are 4 s, enough for the longest expected wait of 3 s.
        w.world.runFrames(240, FRAME);
        ASSERT_EQ(w.audio->played().size(), 1u) << c.delay;
        // A start can fall up to one frame away from the whole second; the extra hundredth absorbs
        // float rounding.
        EXPECT_NEAR(w.audio->played()[0].gameTime - from, c.startsAt, FRAME * 1.01f) << c.delay;
    }
}

TEST(AudioController, BadDelaysAndSlotsAreLoggedAndPlayNothing) {
    AudioWorld w;
    auto controller = controllerIn(w);
    controller->playSound(AudioController::GUNSHOT, -1.0f);
    controller->playSound(AudioController::GUNSHOT, INFINITY);
    controller->playSound(AudioController::GUNSHOT, NAN);
    controller->playSound(6, 0.0f);
    controller->playSound(-1, 0.0f);
    w.world.runFrames(10, FRAME);
    EXPECT_TRUE(w.audio->played().empty());
    // Five bad calls must add up to five error lines, so a refused sound is reported and not
    // silently dropped.
    int errors = 0;
    for (const auto& line : w.recorder->lines())
        errors += line.level == engine::LogLevel::error;
    EXPECT_EQ(errors, 5);
}

TEST(AudioController, EaseVolumeGlidesThenLandsOnTheTarget) {
    AudioWorld w;
    auto controller = controllerIn(w);
    controller->applyVolume(0.01f);  // every source at 0.05
    controller->easeSoundVolume(AudioController::CHEERING, 1.0f);
    const auto& crowd = controller->audioSources[AudioController::CHEERING];
    w.world.runFrames(1, FRAME);
    // 60 × frame time is the whole way at 60 frames a second; at 240 a quarter of it.
    AudioWorld slow;
    auto slowController = controllerIn(slow);
    slowController->applyVolume(0.0f);
    slowController->easeSoundVolume(AudioController::CHEERING, 1.0f);
    const auto& slowCrowd = slowController->audioSources[AudioController::CHEERING];
    // The first entry is the level before any frame, so levels[1] is the level after exactly one.
    std::vector<float> levels{slowCrowd->volume};
    // Stops as soon as the easing routine has ended. Even if a frame covered only a quarter of the
    // remaining gap, nine frames would leave 0.75^9, about 0.075, which is within the 0.1 snap, so
    // twelve are enough.
    for (int i = 0; i < 12 && slowController->routineCount() > 0; ++i) {
        slow.world.runFrames(1, 1.0f / 240.0f);
        levels.push_back(slowCrowd->volume);
    }
    EXPECT_FLOAT_EQ(crowd->volume, 1.0f);
    ASSERT_GE(levels.size(), 3u);
    EXPECT_NEAR(levels[1], 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(levels.back(), 1.0f) << "snaps once within 0.1";
    EXPECT_EQ(slowController->routineCount(), 0u);
    // Easing one slot leaves the others where applyVolume put them.
    EXPECT_FLOAT_EQ(controller->audioSources[AudioController::GUNSHOT]->volume, 0.05f);
}

TEST(RacerAudio, PlaysItsFiveSoundsByNameAndNothingElse) {
    AudioWorld w;
    auto racer = w.world.scene.createObject("Racer");
    auto sounds = racer->addComponent<RacerAudio>();
    // Holds pointers to the component's fields, so the loop below can assign the sources through
    // the map.
    const std::map<std::string, engine::Ref<engine::AudioSource>*> named = {
        {"Starting Gun", &sounds->as_startingGun}, {"Block Rattle", &sounds->as_blockRattle},
        {"Block Exit", &sounds->as_blockExit},     {"Footfall", &sounds->as_footfall},
        {"Wind", &sounds->as_wind}};
    for (const auto& [name, field] : named)
        *field = w.source(name, AudioWorld::clip(name, 0.5f));
    // Near misses in case, length and trailing space, as well as the empty name: a name has to
    // match exactly to play.
    for (const char* other : {"footfall", "Gun", "", "Footfall ", "Cheering"})
        sounds->playSound(other);
    EXPECT_TRUE(w.audio->played().empty());
    for (const auto& [name, field] : named) {
        sounds->playSound(name);
        EXPECT_EQ(w.audio->played().back().clip, name);
    }
    // From its beginning: a second footfall cuts the first off and starts again.
    sounds->playSound("Footfall");
    // Twice 20 frames is 0.67 s, longer than the 0.5 s clip, so the sound can still be playing at
    // the end only if the second call restarted it.
    w.world.runFrames(20, FRAME);
    sounds->playSound("Footfall");
    w.world.runFrames(20, FRAME);
    EXPECT_TRUE(sounds->as_footfall->isPlaying()) << "0.33 s into the second start of a 0.5 s clip";
}

// A music manager wired to its source, toggle button and slider, with three tracks. It leaves
// init() to the test, which picks the volume and whether the intro opens; the seed makes the
// shuffle repeatable.
struct MusicFixture {
    AudioWorld w;
    engine::Ref<MusicManager> music;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Button> button;
    MusicFixture(std::uint32_t seed, float trackSeconds = 2.0f) {
        auto obj = w.world.scene.createObject("Music Manager");
        music = obj->addComponent<MusicManager>();
        music->audio = obj->addComponent<engine::AudioSource>();
        // The intro has to be the first track pushed, as it is the one the tests expect at the
        // front when init() is told to open with it.
        for (const char* name : {"intro", "second", "third"})
            music->tracks.push_back(AudioWorld::clip(name, trackSeconds));
        music->random = std::make_shared<engine::Random>(seed);
        auto buttonObj = w.world.scene.createObject("Music Toggle");
        buttonObj->addComponent<engine::Image>();
        button = buttonObj->addComponent<engine::Button>();
        music->audioButton = button;
        slider = w.world.scene.createObject("Music Volume Slider")->addComponent<engine::Slider>();
        music->audioSlider = slider;
    }
    std::string sprite() const { return button->getComponent<engine::Image>()->sprite; }
};

TEST(MusicManager, TheIntroOpensAShuffledPlaylistThatRepeatsInItsOrder) {
    std::set<std::vector<std::string>> orders;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        MusicFixture f(seed);
        f.music->init(0.3f, true);
        // init() moves the tracks into the playlist, so the list it started from is left empty.
        EXPECT_TRUE(f.music->tracks.empty());
        ASSERT_EQ(f.music->playlist.size(), 3u);
        EXPECT_EQ(f.music->playlist[0]->name(), "intro");
        EXPECT_TRUE(f.w.recorder->contains("playing first track"));
        EXPECT_FLOAT_EQ(f.slider->value(), 0.3f);
        EXPECT_FLOAT_EQ(f.music->audio->volume, 0.3f);
        // Each track plays to its end, then the next; after the third the first again.
        f.w.world.runFrames(60 * 13, FRAME);
        const auto played = f.w.playedClips();
        ASSERT_GE(played.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(played[k], f.music->playlist[k % 3]->name()) << seed << " " << k;
        orders.insert({played.begin(), played.begin() + 3});
    }
    EXPECT_EQ(orders.size(), 2u) << "both orders of the two shuffled tracks come up";

    // Without the intro the first track is drawn like the others.
    std::set<std::string> firsts;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        MusicFixture f(seed);
        f.music->init(0.3f, false);
        firsts.insert(f.music->playlist[0]->name());
    }
    EXPECT_EQ(firsts.size(), 3u);
}

TEST(MusicManager, MuteUnmuteAndTheSlider) {
    MusicFixture f(7);
    f.music->init(0.6f, true);
    f.music->toggleMusic();
    EXPECT_FALSE(f.music->sound);
    EXPECT_EQ(f.music->audio->volume, 0.0f);
    EXPECT_EQ(f.sprite(), "audio_off");

    // The slider while muted sets the volume and leaves the toggle off.
    f.slider->setValueWithoutNotify(0.25f);
    f.music->setVolumeFromSlider();
    EXPECT_FLOAT_EQ(f.music->audio->volume, 0.25f);
    EXPECT_FALSE(f.music->sound);
    EXPECT_EQ(f.sprite(), "audio_off");

    f.slider->setValueWithoutNotify(0.8f);
    // Unmuting takes its level from the slider, so the result is 0.8 and neither the 0.6 from
    // init() nor the 0.25 set while muted.
    f.music->toggleMusic();
    EXPECT_TRUE(f.music->sound);
    EXPECT_FLOAT_EQ(f.music->volume, 0.8f);
    EXPECT_FLOAT_EQ(f.music->audio->volume, 0.8f);
    EXPECT_EQ(f.sprite(), "audio_on");

    // A second init finds the track list used up: nothing to play, nothing breaks.
    f.music->init(0.5f, true);
    EXPECT_TRUE(f.music->playlist.empty());
    f.w.world.runFrames(120, FRAME);
}

TEST(MusicManager, PauseStopsTheMusicAndResumeGoesOnWithTheNextTrack) {
    // Tracks of 10 s outlast every stretch run here, so a change of track can come only from pause
    // and resume.
    MusicFixture f(3, 10.0f);
    f.music->init(0.5f, true);
    f.w.world.runFrames(30, FRAME);
    f.music->pause();
    EXPECT_FALSE(f.music->audio->isPlaying());
    f.w.world.runFrames(300, FRAME);
    // The playlist must not mistake the silence of a pause for the end of a track and start the
    // next one.
    EXPECT_EQ(f.w.audio->played().size(), 1u);
    f.music->resume();
    // A second resume must change nothing: the count below stays at two plays, not three.
    f.music->resume();
    EXPECT_TRUE(f.music->audio->isPlaying());
    ASSERT_EQ(f.w.audio->played().size(), 2u);
    EXPECT_EQ(f.w.audio->played()[1].clip, f.music->playlist[1]->name());
}

TEST(SpectatorController, EveryFigureCheersAfterItsRandomWhileAndAboutHalfAreMirrored) {
    AudioWorld w;
    constexpr int FIGURES = 400;
    // All figures draw from one seeded generator, so the run is repeatable while each figure still
    // gets its own draws.
    auto draws = std::make_shared<engine::Random>(99u);
    std::vector<engine::Ref<SpectatorAnimator>> animators;
    for (int k = 0; k < FIGURES; ++k) {
        auto figure = w.world.scene.createObject("Spectator");
        auto animator = figure->addComponent<SpectatorAnimator>();
        auto spectator = figure->addComponent<SpectatorController>();
        spectator->animator = animator;
        spectator->random = draws;
        animators.push_back(animator);
    }
    // One chance in eleven each tenth of a second: 1.1 s on average.
    double delaySum = 0.0;
    int cheering = 0;
    // The 20 s limit allows some 200 draws a figure; the chance of one still sitting is
    // (10/11)^200, about 5 in a billion.
    for (int frame = 1; frame <= 60 * 20 && cheering < FIGURES; ++frame) {
        w.world.runFrames(1, FRAME);
        int now = 0;
        for (const auto& a : animators)
            now += a->getBool("cheer");
        // Each figure that began in this frame adds its waiting time: three starting in frame 66
        // add 3 × 1.1 s. This relies on a figure never ceasing to cheer, since a falling count
        // would subtract time.
        delaySum += (now - cheering) * frame * FRAME;
        cheering = now;
    }
    EXPECT_EQ(cheering, FIGURES);
    // A single wait spreads by about 1.05 s, so the mean of 400 spreads by about 0.05 s, and 0.2
    // is roughly four times that.
    EXPECT_NEAR(delaySum / FIGURES, 1.1, 0.2);
    int mirrored = 0;
    for (const auto& a : animators)
        mirrored += a->transform().localScale.x < 0.0f;
    // The bounds are 160 and 240 of 400. A fair coin strays by about 10, so they lie four
    // deviations from the middle.
    EXPECT_GT(mirrored, FIGURES * 2 / 5);
    EXPECT_LT(mirrored, FIGURES * 3 / 5);
    EXPECT_FALSE(animators[0]->getBool("wave")) << "the animation knows only \"cheer\"";
}

}  // namespace
}  // namespace game
