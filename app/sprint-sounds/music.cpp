/*
 * Turns tunes written as text into sample buffers. render parses a track's three voices into notes
 * measured in sixteenths, then for each repeat walks every voice from the same start time and lets
 * its instrument add sound into one shared buffer, so voices overlap by summing. The melody alone
 * sets the length. Malformed text is found only at rendering, when parse, frequency or the drum
 * check throws an exception.
 */
#include "app/sprint-sounds/music.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace sounds {

namespace {

constexpr float TWO_PI = 6.28318531f;

struct Note {
    std::string what;  // "C5", "r", "k", ...
    int sixteenths = 0;
};

// Tokens are separated by white space and read as name:length, so "F#5:2" becomes F#5 for two
// sixteenths. A lone "|" is skipped without checking the bar's length, and the name is left for
// render to interpret.
std::vector<Note> parse(std::string_view voice) {
    std::vector<Note> notes;
    std::istringstream in{std::string(voice)};
    std::string token;
    while (in >> token) {
        if (token == "|")
            continue;
        const auto colon = token.find(':');
        if (colon == std::string::npos || colon == 0)
            throw std::invalid_argument("cannot read note \"" + token + "\"");
        const int length = std::stoi(token.substr(colon + 1));
        if (length <= 0)
            throw std::invalid_argument("note \"" + token + "\" has no length");
        notes.push_back(Note{token.substr(0, colon), length});
    }
    return notes;
}

/// Frequency of "A4", "F#3", "Bb2".
float frequency(const std::string& name) {
    // Counted from C, because octave numbers change there, not at A.
    static constexpr int SEMITONE[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("cannot read note \"" + name + "\"");
    int semitone = SEMITONE[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#' || name[at] == 'b')
        semitone += name[at++] == '#' ? 1 : -1;
    const int octave = std::stoi(name.substr(at));
    // A is 9 semitones above C, hence the 9. F#3 gives 6 - 9 - 12 = -15, about 185 Hz; Bb2 gives
    // 10 - 9 - 24 = -23, about 116.5 Hz.
    const int fromA4 = semitone - 9 + (octave - 4) * 12;
    return 440.0f * std::pow(2.0f, static_cast<float>(fromA4) / 12.0f);
}

/// A note of the lead: a few harmonics, plucked attack, a little vibrato.
void lead(Samples& out, std::size_t at, std::size_t length, float hz) {
    float phase = 0.0f;
    // Samples beyond the buffer are dropped. i stays below length, so the unsigned length - i in
    // the release cannot wrap.
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        phase += TWO_PI * hz * (1.0f + 0.004f * std::sin(TWO_PI * 5.5f * t)) / RATE;
        const float attack = std::min(1.0f, t / 0.01f);
        const float release = std::min(1.0f, static_cast<float>(length - i) / (0.03f * RATE));
        const float body = 0.55f + 0.45f * decay(i, 0.25f);
        const float v = std::sin(phase) + 0.35f * std::sin(2.0f * phase) +
                        0.18f * std::sin(3.0f * phase) + 0.08f * std::sin(5.0f * phase);
        out[at + i] += 0.22f * v * attack * release * body;
    }
}

/// A note of the bass: a soft triangle.
void bass(Samples& out, std::size_t at, std::size_t length, float hz) {
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
        const float cycle = std::fmod(hz * static_cast<float>(i) / RATE, 1.0f);
        const float triangle = 4.0f * std::fabs(cycle - 0.5f) - 1.0f;
        const float release = std::min(1.0f, static_cast<float>(length - i) / (0.02f * RATE));
        // The triangle begins at its peak of 1 (cycle 0), so without this 5 ms ramp each note
        // would start with a click.
        const float attack = std::min(1.0f, static_cast<float>(i) / (0.005f * RATE));
        out[at + i] += 0.3f * triangle * attack * release * (0.6f + 0.4f * decay(i, 0.3f));
    }
}

// Any kind but 'k' and 's' sounds as the short noise tick, which is why render checks the letter
// first. How long a hit rings depends on its kind, not on the written length.
void drum(Samples& out, std::size_t at, char kind, Noise& noise) {
    const float seconds = kind == 'k' ? 0.25f : kind == 's' ? 0.2f : 0.06f;
    float phase = 0.0f;
    for (std::size_t i = 0; i < samplesIn(seconds) && at + i < out.size(); ++i) {
        float v = 0.0f;
        if (kind == 'k') {
            phase += TWO_PI * (50.0f + 90.0f * decay(i, 0.03f)) / RATE;
            v = 0.5f * std::sin(phase) * decay(i, 0.08f);
        } else if (kind == 's') {
            phase += TWO_PI * 190.0f / RATE;
            v = (0.18f * noise.next() + 0.12f * std::sin(phase)) * decay(i, 0.05f);
        } else {
            v = 0.07f * noise.next() * decay(i, 0.012f);
        }
        out[at + i] += v;
    }
}

}  // namespace

const std::vector<Track>& tracks() {
    // Built on the first call and kept, so the reference stays valid. Within an entry melody, bass
    // and drums each add up to 64 sixteenths, four bars of 16; keep them equal, since render takes
    // the length from the melody. A string split after a bar needs the space after "|", or the
    // next token fuses with it.
    static const std::vector<Track> all = {
        {"music_intro", 128.0f,
         "C5:4 E5:2 G5:2 C6:8 | A5:4 G5:2 E5:2 G5:8 | F5:4 A5:2 C6:2 B5:4 G5:4 | C6:12 r:4",
         "C3:4 C3:4 G2:4 G2:4 | F2:4 F2:4 C3:4 C3:4 | F2:4 F2:4 G2:4 G2:4 | C3:8 G2:8",
         "k:4 h:2 h:2 s:4 h:2 h:2 | k:4 h:2 k:2 s:4 h:4 | k:4 h:2 h:2 s:4 h:2 h:2 | "
         "k:4 s:2 s:2 s:2 s:2 k:4",
         2},
        {"music_run", 140.0f,
         "A4:2 C5:2 E5:2 A5:2 G5:2 E5:2 C5:2 E5:2 | F5:2 A5:2 C6:2 A5:2 G5:4 E5:4 | "
         "D5:2 F5:2 A5:2 F5:2 E5:2 G5:2 B5:2 G5:2 | A5:8 E5:4 r:4",
         "A2:2 A2:2 A3:2 A2:2 A2:2 A2:2 A3:2 A2:2 | F2:2 F2:2 F3:2 F2:2 C3:2 C3:2 C4:2 C3:2 | "
         "D3:2 D3:2 D4:2 D3:2 E3:2 E3:2 E4:2 E3:2 | A2:8 E2:8",
         "k:2 h:2 s:2 h:2 k:2 h:2 s:2 h:2 | k:2 h:2 s:2 h:2 k:2 k:2 s:2 h:2 | "
         "k:2 h:2 s:2 h:2 k:2 h:2 s:2 h:2 | k:4 s:4 k:2 s:2 s:2 s:2",
         2},
        {"music_cool", 110.0f,
         "B4:4 D5:4 G5:6 F#5:2 | E5:4 C5:4 E5:8 | D5:4 B4:4 G4:4 A4:4 | B4:12 r:4",
         "G2:8 D3:8 | C3:8 A2:8 | B2:8 E2:8 | D3:8 D2:8",
         "k:4 h:4 s:4 h:4 | k:4 h:2 k:2 s:4 h:4 | k:4 h:4 s:4 h:4 | k:4 h:4 s:4 s:2 h:2", 2},
    };
    return all;
}

Samples render(const Track& track) {
    const float sixteenth = 60.0f / track.bpm / 4.0f;
    const auto melody = parse(track.melody), low = parse(track.bass), drums = parse(track.drums);
    int steps = 0;
    for (const Note& n : melody)
        steps += n.sixteenths;
    // For music_intro, 64 steps played twice at 60 / 128 / 4 = 0.117 s make 15 s, plus half a
    // second of room at the end.
    Samples out(samplesIn(sixteenth * static_cast<float>(steps * track.repeats) + 0.5f));
    Noise noise(0xd2u);
    for (int r = 0; r < track.repeats; ++r) {
        // Counted from the step number, so rounding that builds up in t does not shift the next
        // repeat.
        const float from = sixteenth * static_cast<float>(steps * r);
        const auto play = [&](const std::vector<Note>& voice, auto&& instrument) {
            float t = from;
            for (const Note& n : voice) {
                const float length = sixteenth * static_cast<float>(n.sixteenths);
                // A rest makes no sound but still advances t. Lead and bass notes sound for 95% of
                // their length, which keeps repeated pitches apart.
                if (n.what != "r")
                    instrument(samplesIn(t), samplesIn(length * 0.95f), n.what);
                t += length;
            }
        };
        play(melody, [&out](std::size_t at, std::size_t n, const std::string& what) {
            lead(out, at, n, frequency(what));
        });
        play(low, [&out](std::size_t at, std::size_t n, const std::string& what) {
            bass(out, at, n, frequency(what));
        });
        play(drums, [&out, &noise](std::size_t at, std::size_t, const std::string& what) {
            if (what != "k" && what != "s" && what != "h")
                throw std::invalid_argument("cannot read drum \"" + what + "\"");
            drum(out, at, what[0], noise);
        });
    }
    fadeEnds(out, 0.01f);
    normalise(out, 0.7f);
    return out;
}

}  // namespace sounds
