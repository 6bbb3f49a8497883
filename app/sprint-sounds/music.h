#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/sprint-sounds/synth.h"

// The menu music: short tracks written in a small note notation and played by three simple
// instruments (a lead, a bass and drums).
namespace sounds {

/// One track as written: every voice counts in sixteenth notes.
///   melody, bass: "C5:4 E5:2 r:2 F#4:8" (note and octave, or r for a rest; ":" length)
///   drums:        "k:4 h:2 s:2"          (k kick, s snare, h hi-hat, r rest)
/// "|" marks bars for the reader and is skipped. The voices are played `repeats` times.
struct Track {
    std::string name;
    float bpm = 120.0f;
    std::string melody, bass, drums;
    int repeats = 2;
};

/// The game's tracks; the first is the intro the playlist starts with.
const std::vector<Track>& tracks();
/// The track rendered to samples. Throws std::invalid_argument naming a token it cannot read.
Samples render(const Track& track);

}  // namespace sounds
