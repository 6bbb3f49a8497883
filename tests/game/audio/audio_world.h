/*
 * Joins an engine world to a silent audio system, an in-memory preference store and a log
 * recorder, so a test can run frames and read back what was played, stored or logged. The
 * constructor lends these members to the world's services as plain pointers and attaches the audio
 * to the frame loop.
 */
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/log/log_recorder.h"
#include "engine/prefs/preference_store.h"

namespace game::test_support {

/// A bare world with the silent, accounting sound, a store in memory and a log recorder.
struct AudioWorld {
    // Member order matters: the log comes before the members that are given its address, and the
    // world before the audio that uses its clock.
    engine::Log log;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory(&log);
    engine::World world;
    std::unique_ptr<engine::AudioSystem> audio = engine::AudioSystem::silent(world.time, &log);

    AudioWorld() {
        world.services.audio = audio.get();
        world.services.prefs = &prefs;
        world.services.log = &log;
        audio->attachTo(world.loop);
    }
    // The audio, declared last, is destroyed before the world, so the world's pointer to it is
    // cleared first.
    ~AudioWorld() { world.services.audio = nullptr; }

    /// A clip of `seconds` of a quiet tone.
    static std::shared_ptr<const engine::AudioClip> clip(const std::string& name, float seconds) {
        // At 1000 samples a second, a clip of 0.5 s has 500 samples.
        std::vector<float> s(static_cast<std::size_t>(seconds * 1000.0f));
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = 0.3f * std::sin(static_cast<float>(i));
        return engine::AudioClip::fromSamples(name, s, 1000);
    }
    engine::Ref<engine::AudioSource> source(const std::string& object,
                                            std::shared_ptr<const engine::AudioClip> c) {
        auto s = world.scene.createObject(object)->addComponent<engine::AudioSource>();
        s->clip = std::move(c);
        return s;
    }
    /// The clips played so far, in order.
    std::vector<std::string> playedClips() const {
        std::vector<std::string> names;
        for (const auto& p : audio->played())
            names.push_back(p.clip);
        return names;
    }
};

}  // namespace game::test_support
