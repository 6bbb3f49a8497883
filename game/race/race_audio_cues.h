#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace game {

class AudioController;
class MusicManager;
class PlayerAnimationV2;
class RaceManager;
class RacerAudio;
class RacerFootV2;
class GlobalController;

/// Plays the race as it happens: the spoken commands as "marks" and "set" show, the racers
/// settling into their blocks, the gun at the start, every racer's launch and every
/// touchdown, the watched racer's wind rising with its speed, and the crowd, murmuring
/// through the race and swelling at the gun and at the finish. The menu music plays while a
/// menu screen shows and pauses for races. It watches the race rather than being called by
/// it, so the race runs the same with or without sound.
class RaceAudioCues : public engine::Component {
  public:
    /// The crowd's level between the swells, and at their height, as shares of the race
    /// sounds' volume.
    static constexpr float CROWD_MURMUR = 0.35f;
    static constexpr float CROWD_SWELL = 1.0f;
    /// Seconds a swell holds before it eases back to the murmur.
    static constexpr float SWELL_SECONDS = 3.0f;
    /// The wind is at its loudest from this speed (units/s: a sprinter's top speed).
    static constexpr float WIND_FULL_SPEED = 24.0f;
    /// Levels of the racers' own sounds, as shares of the race sounds' volume.
    static constexpr float FOOTFALL_LEVEL = 0.8f;
    static constexpr float BLOCK_LEVEL = 0.7f;
    static constexpr float WIND_LEVEL = 0.6f;

    engine::Ref<GlobalController> gc;
    engine::Ref<RaceManager> raceManager;
    engine::Ref<AudioController> audioController;
    engine::Ref<MusicManager> musicManager;

    /// Status changes, launches and touchdowns, seen in the step after they happen.
    void fixedUpdate() override;
    /// The wind's level, and the music with the screens.
    void update() override;
    /// The "set" command, once the countdown has moved on this frame.
    void lateUpdate() override;

  private:
    struct Racer {
        engine::Ref<RacerAudio> audio;
        engine::Ref<PlayerAnimationV2> runner;
        std::vector<engine::Ref<RacerFootV2>> feet;
        std::vector<int> touchdowns;
        bool launched = false;
    };
    void onMarks();
    void onSet();
    void onGo();
    void onFirstFinisher();
    void followRacers();
    void swellCrowd();
    engine::Routine crowdSwell();
    float raceVolume() const;
    bool live() const;

    std::vector<Racer> racers_;
    int lastStatus_ = 0;
    int lastFinished_ = 0;
    int lastCountdownState_ = 0;
    bool menuMusic_ = false;
    bool musicHeld_ = false;  // a race was set up and its screens have not shown yet
};

}  // namespace game
