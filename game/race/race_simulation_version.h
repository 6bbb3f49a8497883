#pragma once

namespace game {

/// The version of the race as the physics, the runner model and the frame loop run it. A run
/// is raced again by the leaderboard service to be believed, so a run goes only to a service
/// of its own version. Raise it with any change that makes a recorded run race differently.
inline constexpr int RACE_SIMULATION_VERSION = 1;

}  // namespace game
