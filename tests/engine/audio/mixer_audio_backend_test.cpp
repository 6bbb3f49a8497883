// The audio system on a real SDL_mixer device: SDL's disk driver, which writes what it mixes
// to a file, stands in for a sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/log/log_recorder.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

// Plays a looping clip through SDL's disk driver, then queues the event for a removed device and
// checks that the system turns inaudible while its sources keep playing. The driver must be named
// in the environment before the audio system opens its device, and SDL's event queue must be up
// before an event can be pushed. The event's effect is checked only after more frames have run.
constexpr float FRAME = 1.0f / 60.0f;

TEST(MixerAudioBackend, ADeviceRemovedMidGameLeavesTheGameSilentAndRunning) {
    testing_support::TempDir dir;
    const std::filesystem::path capture = dir.path() / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        // The block closes before SDL's events are shut down. Locals die in reverse order: the
        // audio system before the world it serves, and the log last.
        Log log;
        const auto recorder = log.addRecorder();
        World world;
        auto audio = AudioSystem::withDevice(world.time, &log);
        world.services.audio = audio.get();
        audio->attachTo(world.loop);
        ASSERT_TRUE(audio->audible()) << "the disk driver opens like a device";

        std::vector<float> samples(8000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.2f);
        auto crowd = world.scene.createObject("Crowd")->addComponent<AudioSource>();
        crowd->clip = AudioClip::fromSamples("crowd", samples, 8000);
        crowd->loop = true;
        crowd->play();
        world.runFrames(3, FRAME);
        EXPECT_TRUE(crowd->isPlaying());
        // The driver's thread writes the mix out at the device's pace.
        for (int wait = 0; wait < 200 && std::filesystem::file_size(capture) == 0; ++wait)
            SDL_Delay(10);
        // The wait above gives up after 200 rounds of 10 ms, about 2 s, so a silent driver fails
        // here instead of hanging the test.
        EXPECT_GT(std::filesystem::file_size(capture), 0u) << "the device plays";

        // What SDL queues when the sound card goes away under a running game.
        SDL_Event removed{};
        removed.type = SDL_AUDIODEVICEREMOVED;
        removed.adevice.which = 2;
        removed.adevice.iscapture = 0;
        ASSERT_EQ(SDL_PushEvent(&removed), 1) << SDL_GetError();
        world.runFrames(3, FRAME);
        EXPECT_FALSE(audio->audible());
        EXPECT_TRUE(crowd->isPlaying()) << "sources go on in silence";
        auto gun = world.scene.createObject("Gun")->addComponent<AudioSource>();
        gun->clip = crowd->clip;
        gun->play();
        world.runFrames(3, FRAME);
        EXPECT_EQ(audio->played().back().clip, "crowd");
        EXPECT_TRUE(recorder->contains(LogLevel::warn, "went away"));
        for (auto& root : world.scene.roots())
            world.scene.destroy(root);
        world.scene.flushDestroyed();
        // The world outlives the audio system, so it must not keep this pointer. The objects were
        // flushed above while the system still existed.
        world.services.audio = nullptr;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace engine
