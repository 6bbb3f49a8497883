#include "engine/anim/running_style.h"

namespace engine {

namespace {

// Shared by both styles: the blocks and the launch are the same crouch.
void setPosition(RunningStyle& s) {
    s.marksBody = {-0.47f, 0.0f, 75.0f, 5.0f, 10.0f};
    s.setBody = {-0.21f, 0.0f, 100.0f, 5.0f, 5.0f};
    s.setArm = {0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f};
    s.launchBody = {-0.16f, 0.02f, 48.0f, -10.0f, -14.0f};
    s.baseBody = {0.0f, 0.0f, 3.0f, 0.0f, 0.0f};
    s.baseLeg = {0.20f, 0.28f, -10.0f, 0.12f, -0.24f, -0.34f, 0.22f, 45.0f, 1.0f};
    s.baseArm = {-8.0f, 8.0f, -25.0f, -15.0f, 6.0f, 0.0f};
}

}  // namespace

RunningStyle RunningStyle::drive() {
    RunningStyle s;
    s.name = "Drive";
    setPosition(s);
    s.driveTime = 0.16f;
    s.strikeTime = 0.05f;
    s.trailTime = 0.10f;
    s.stanceTimeStart = 0.17f;
    s.stanceTimeTop = 0.10f;
    s.launchStanceTime = 0.24f;
    s.armSwingTime = 0.18f;

    s.uprightBody = {-0.06f, 0.0f, 8.0f, -3.0f, -4.0f};
    s.leaningBody = {-0.10f, 0.02f, 26.0f, -8.0f, -12.0f};
    s.cruiseBody = {-0.05f, 0.0f, 5.0f, -2.0f, -3.0f};
    // Top-speed leg: heel high under the hips, strike just ahead of them.
    s.nonDriveLeg = {0.30f, 0.40f, -20.0f, 0.18f, -0.26f, -0.40f, 0.40f, 70.0f, 1.0f};
    // Accelerating leg: knee driven high, the strike under the hips, a long push back.
    s.driveLeg = {0.30f, 0.44f, -15.0f, 0.06f, -0.36f, -0.40f, 0.18f, 50.0f, 1.15f};
    s.cruiseLeg = {0.22f, 0.30f, -12.0f, 0.15f, -0.22f, -0.36f, 0.30f, 60.0f, 1.0f};
    s.nonDriveArm = {-50.0f, 35.0f, -95.0f, -75.0f, 6.0f, 0.0f};
    s.driveArm = {-70.0f, 45.0f, -100.0f, -60.0f, 8.0f, 0.0f};
    s.cruiseArm = {-35.0f, 25.0f, -90.0f, -80.0f, 5.0f, 0.0f};
    return s;
}

RunningStyle RunningStyle::bounce() {
    RunningStyle s;
    s.name = "Bounce";
    setPosition(s);
    s.driveTime = 0.14f;
    s.strikeTime = 0.045f;
    s.trailTime = 0.09f;
    s.stanceTimeStart = 0.15f;
    s.stanceTimeTop = 0.09f;
    s.launchStanceTime = 0.22f;
    s.armSwingTime = 0.16f;

    s.uprightBody = {-0.05f, 0.0f, 5.0f, -2.0f, -2.0f};
    s.leaningBody = {-0.09f, 0.01f, 20.0f, -6.0f, -9.0f};
    s.cruiseBody = {-0.04f, 0.0f, 3.0f, -1.0f, -2.0f};
    // A springy, cyclic leg: lower knee, the heel kicked up high behind, short quick contacts.
    s.nonDriveLeg = {0.24f, 0.32f, -25.0f, 0.20f, -0.22f, -0.44f, 0.46f, 80.0f, 0.85f};
    s.driveLeg = {0.26f, 0.36f, -20.0f, 0.08f, -0.30f, -0.42f, 0.28f, 60.0f, 1.0f};
    s.cruiseLeg = {0.20f, 0.26f, -15.0f, 0.16f, -0.20f, -0.38f, 0.34f, 65.0f, 0.9f};
    // Compact arms, elbows tighter, a smaller back swing.
    s.nonDriveArm = {-42.0f, 22.0f, -110.0f, -95.0f, 10.0f, 0.0f};
    s.driveArm = {-58.0f, 30.0f, -105.0f, -80.0f, 12.0f, 0.0f};
    s.cruiseArm = {-30.0f, 15.0f, -105.0f, -100.0f, 9.0f, 0.0f};
    return s;
}

}  // namespace engine
