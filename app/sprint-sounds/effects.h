#pragma once

#include "app/sprint-sounds/synth.h"

// The stadium's effects, each synthesised from noise and damped tones.
namespace sounds {

/// The starter's pistol: a sharp crack, a low thump and the stadium's echo (1.4 s).
Samples gunshot();
/// The pedals of a starting block knocking as a racer settles (0.45 s).
Samples blockRattle();
/// A foot driving off a block: a thud and a scrape (0.35 s).
Samples blockExit();
/// One spike landing on the track (0.16 s).
Samples footfall();
/// Air rushing past the ears; loops (4 s).
Samples wind();
/// A stadium crowd cheering; loops (6 s).
Samples crowd();

}  // namespace sounds
