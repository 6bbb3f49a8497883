/*
 * Drives AudioSystem without a sound device and judges it by its list of played sounds, by
 * isPlaying on the sources and by the recorded log. Each test builds its own AudioWorld, in which
 * the world's loop moves game time on, so a sound ends or a delayed one starts only as frames are
 * run. Clips are mostly generated tones whose length in seconds is set against a count of 1/60 s
 * frames.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/log/log_recorder.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

std::shared_ptr<const AudioClip> tone(const char* name, float seconds, int rate = 8000) {
    // The sample count decides the clip's length: 0.5 s at the default rate gives 4000 samples.
    std::vector<float> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    return AudioClip::fromSamples(name, s, rate);
}

/// A world whose audio service is the silent, accounting system.
struct AudioWorld {
    // Declared first so that it is destroyed last: the audio system is handed a pointer to it.
    Log log;
    std::shared_ptr<LogRecorder> recorder = log.addRecorder();
    World world;
    std::unique_ptr<AudioSystem> audio = AudioSystem::silent(world.time, &log);
    AudioWorld() {
        // The world gets a bare pointer. `audio` is declared after `world` and so is destroyed
        // before it, which is why the destructor clears this service first.
        world.services.audio = audio.get();
        audio->attachTo(world.loop);
    }
    // The scene's sources go before the system they play on.
    ~AudioWorld() { world.services.audio = nullptr; }
    Ref<AudioSource> source(const char* name, std::shared_ptr<const AudioClip> clip) {
        auto s = world.scene.createObject(name)->addComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
};

TEST(AudioSystem, PlaysForTheClipsLengthAndRecordsWhen) {
    AudioWorld w;
    auto gun = w.source("Starter", tone("gun", 0.5f));
    w.world.runFrames(3, FRAME);
    gun->play();
    ASSERT_EQ(w.audio->played().size(), 1u);
    const PlayedSound& p = w.audio->played()[0];
    EXPECT_EQ(p.clip, "gun");
    EXPECT_EQ(p.object, "Starter");
    // Three frames ran before play, and the record carries that count.
    EXPECT_EQ(p.frame, 3);
    EXPECT_EQ(p.fixedStep, w.world.time.fixedStepCount());
    EXPECT_TRUE(gun->isPlaying());
    w.world.runFrames(25, FRAME);
    EXPECT_TRUE(gun->isPlaying()) << "0.42 s of a 0.5 s clip";
    // 35 frames in all, about 0.58 s, are past the clip's end.
    w.world.runFrames(10, FRAME);
    EXPECT_FALSE(gun->isPlaying());

    // A looping source plays until stopped; a source without a clip plays nothing.
    auto crowd = w.source("Crowd", tone("crowd", 0.1f));
    crowd->loop = true;
    crowd->play();
    // One second is ten times the clip's length, so only looping can keep it playing.
    w.world.runFrames(60, FRAME);
    EXPECT_TRUE(crowd->isPlaying());
    crowd->stop();
    EXPECT_FALSE(crowd->isPlaying());
    auto empty = w.source("Empty", nullptr);
    empty->play();
    EXPECT_FALSE(empty->isPlaying());
    // The gun and the crowd make one record each: repeats of a loop add none, nor does the source
    // without a clip.
    EXPECT_EQ(w.audio->played().size(), 2u);
}

TEST(AudioSystem, DelayedPlayStartsOnTheFirstFrameItIsDueAndStopCancelsIt) {
    AudioWorld w;
    auto voice = w.source("Voice", tone("voice", 1.0f));
    voice->playDelayed(0.5f);
    // The delay is worth 30 frames: after 29, about 0.483 s, nothing may have started, and after
    // 31 it must have.
    w.world.runFrames(29, FRAME);
    EXPECT_TRUE(w.audio->played().empty());
    w.world.runFrames(2, FRAME);
    ASSERT_EQ(w.audio->played().size(), 1u);
    EXPECT_NEAR(w.audio->played()[0].gameTime, 0.5f, FRAME);

    voice->playDelayed(0.2f);
    voice->stop();
    // Well past the 12 frames of the delay, so a start that was not cancelled would show as a
    // second record.
    w.world.runFrames(30, FRAME);
    EXPECT_EQ(w.audio->played().size(), 1u);

    // Deactivating the object stops its sound too.
    voice->play();
    voice->gameObject()->setActive(false);
    EXPECT_FALSE(voice->isPlaying());
}

TEST(AudioSystem, SpatialSourcesArePannedAndFadedAgainstTheListener) {
    AudioWorld w;
    auto ears = w.world.scene.createObject("Camera");
    ears->addComponent<AudioListener>();
    const auto clip = tone("step", 0.2f);
    struct Case {
        glm::vec3 at;
        float volume, pan;  // expected
    };
    // The listener looks along +z from the origin; +x is its right.
    const Case cases[] = {
        {{0.0f, 0.0f, 3.0f}, 0.8f, 0.0f},     // within the near distance: full level
        {{10.0f, 0.0f, 0.0f}, 0.4f, 0.8f},    // to the right, twice the near distance
        {{-20.0f, 0.0f, 0.0f}, 0.2f, -0.8f},  // to the left, four times
        {{0.0f, 0.0f, 300.0f}, 0.0f, 0.0f},   // beyond the far distance: silent
    };
    // Past the near distance the level falls as near distance over distance: 0.8 * 5 / 10 = 0.4 at
    // ten units, 0.8 * 5 / 20 = 0.2 at twenty. Pan depends on direction alone, hence the same 0.8
    // on either side at both distances.
    for (const Case& c : cases) {
        auto s = w.source("Step", clip);
        s->spatial = true;
        s->volume = 0.8f;
        s->minDistance = 5.0f;
        s->transform().setPosition(c.at);
        s->play();
        const PlayedSound& p = w.audio->played().back();
        EXPECT_NEAR(p.volume, c.volume, 1e-4f) << c.at.x << " " << c.at.z;
        EXPECT_NEAR(p.pan, c.pan, 1e-4f) << c.at.x << " " << c.at.z;
    }
    // Turning the listener round swaps the sides.
    ears->transform().setRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
    auto s = w.source("Step", clip);
    s->spatial = true;
    s->transform().setPosition({10.0f, 0.0f, 0.0f});
    s->play();
    EXPECT_NEAR(w.audio->played().back().pan, -0.8f, 1e-4f);
}

TEST(AudioSystem, VolumesOutsideTheRangePlayClamped) {
    AudioWorld w;
    const auto clip = tone("gun", 0.1f);
    // NAN has a case of its own because it compares false with both bounds, so simple comparisons
    // would let it through; it has to come out as 0.
    for (const auto& [given, played] : std::vector<std::pair<float, float>>{
             {5.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {0.2f, 0.2f}}) {
        auto s = w.source("Gun", clip);
        s->volume = given;
        s->play();
        EXPECT_EQ(w.audio->played().back().volume, played) << given;
    }
}

TEST(AudioSystem, MissingOrDamagedClipsAreLoggedOnceAndStaySilent) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "damaged.wav") << "RIFF this is no sound";
    AudioWorld w;
    w.audio->setClipFolder(dir.path());
    for (const char* name : {"missing", "damaged"}) {
        // Asked for twice on purpose: both calls give null, but only the first may write an error
        // line.
        EXPECT_EQ(w.audio->clip(name), nullptr);
        EXPECT_EQ(w.audio->clip(name), nullptr);
        int lines = 0;
        for (const LogLine& line : w.recorder->lines())
            lines += line.level == LogLevel::error && line.text.find(name) != std::string::npos;
        EXPECT_EQ(lines, 1) << name;
    }
}

TEST(AudioSystem, LosingTheDeviceKeepsSourcesWorkingInSilence) {
    AudioWorld w;
    auto crowd = w.source("Crowd", tone("crowd", 0.2f));
    crowd->loop = true;
    crowd->play();
    w.audio->loseDevice("unplugged");
    // The second loss must change nothing and add no further log line.
    w.audio->loseDevice("unplugged");
    EXPECT_TRUE(crowd->isPlaying());
    auto gun = w.source("Gun", tone("gun", 0.2f));
    gun->play();
    // Half a second outlasts the 0.2 s gun, so time still runs for sources without a device: the
    // one-shot ends while the loop goes on.
    w.world.runFrames(30, FRAME);
    EXPECT_FALSE(gun->isPlaying());
    EXPECT_TRUE(crowd->isPlaying());
    int lines = 0;
    for (const LogLine& line : w.recorder->lines())
        lines += line.text.find("went away") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace engine
