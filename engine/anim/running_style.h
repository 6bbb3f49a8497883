#pragma once

#include <string>

namespace engine {

/// Hips, torso and head of one layer (metres, degrees; positive pitch leans forward).
struct BodyShape {
    float hipsHeight = 0.0f;   ///< hips offset from rest, up
    float hipsForward = 0.0f;  ///< hips offset from rest, forward
    float torsoPitch = 0.0f;
    float neckPitch = 0.0f;
    float headPitch = 0.0f;
};

/// The path of one foot (ankle z along the body from the hips' rest place; clearance of the
/// sole above the ground; foot pitch, positive = toes down).
struct LegShape {
    float driveZ = 0.25f;          ///< knee drive: where the foot is carried, forward...
    float driveClearance = 0.35f;  ///< ...and how high
    float drivePitch = -15.0f;
    float touchdownZ = 0.18f;  ///< the strike lands here
    float toeOffZ = -0.28f;    ///< the stance sweeps back to here
    float trailZ = -0.40f;     ///< after toe-off the foot rises behind to here...
    float trailClearance = 0.25f;
    float trailPitch = 55.0f;
    float stanceScale = 1.0f;  ///< multiplies the stance duration
};

/// One arm's carriage: shoulder pitch at full forward / back swing (negative = forward),
/// elbow flex there, abduction and how much the arm hangs plumb against the torso's pitch.
struct ArmShape {
    float shoulderForward = -45.0f;
    float shoulderBack = 35.0f;
    float elbowForward = -95.0f;
    float elbowBack = -70.0f;
    float out = 6.0f;
    float hang = 0.0f;
};

/// The numbers of one procedural running style. Timings are seconds at limb speed 1.
struct RunningStyle {
    std::string name;

    // Leg cycle timing.
    float driveTime = 0.16f;    ///< from press to the top of the knee drive
    float strikeTime = 0.05f;   ///< from release to touchdown
    float trailTime = 0.10f;    ///< from toe-off to the top of the trail
    float maxTrailTime = 0.3f;  ///< a trail held longer than this comes down to stand
    /// Both controls released this long (seconds) is no gap of a rhythm: the feet come down.
    float recoverDelay = 0.1f;
    float stanceTimeStart = 0.17f;   ///< stance at standstill...
    float stanceTimeTop = 0.10f;     ///< ...and at top speed, at limb speed LIMB_SPEED_TOP
    float topHorizSpeed = 0.8f;      ///< "horizSpeed" counted as top speed
    float launchStanceTime = 0.22f;  ///< the push-off of the leg left in the blocks
    float armSwingTime = 0.18f;      ///< a full arm swing back to front at arm speed 1
    float feetApart = 0.10f;         ///< ankle x from the middle
    float curveRoll = 4.0f;          ///< torso roll into the bend (degrees)

    // Layers.
    BodyShape baseBody{};
    LegShape baseLeg{};
    ArmShape baseArm{};
    BodyShape cruiseBody{};
    LegShape cruiseLeg{};
    ArmShape cruiseArm{};
    BodyShape uprightBody{};
    BodyShape leaningBody{};
    LegShape nonDriveLeg{};
    LegShape driveLeg{};
    ArmShape nonDriveArm{};
    ArmShape driveArm{};

    // Set position and launch.
    BodyShape marksBody{};  ///< "on your marks": hips low
    BodyShape setBody{};    ///< "set" (upInSet): hips raised
    ArmShape setArm{};
    float setFrontZ = -0.05f;  ///< the other foot in the front block: it pushes off last
    float setRearZ = -0.48f;   ///< the lead leg's foot in the rear block: it steps first
    float setFootPitch = 40.0f;
    BodyShape launchBody{};  ///< laid over the running body while "launch" is on
    float launchToeOffZ = -0.42f;
    float launchBlendTime = 0.05f;

    /// Limb speed at which stanceTimeTop holds (faster limbs shorten the stance further).
    static constexpr float LIMB_SPEED_TOP = 1.35f;

    /// The driving style: high knee lift, long push back, arms punching hard.
    static RunningStyle drive();
    /// The bouncy style: lower knee, quick short contacts, springy heel recovery, loose arms.
    static RunningStyle bounce();
};

}  // namespace engine
