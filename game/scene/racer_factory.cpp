/*
 * Builds one inactive racer object, complete with bones, clothing articles, physics body, runner
 * scripts, sounds and animator, and copies it whenever a racer is needed. The template is made on
 * the first request; it is dressed at the end of that build or when a clothing manager is set,
 * whichever comes second. The build steps share the racer's attributes: the bone step fills their
 * references, and the runner step then hangs colliders, indicator and sweat on those bones, so the
 * bones have to come first. Materials are made once with the factory and serve any template built
 * later.
 */
#include "game/scene/racer_factory.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/biped_rig.h"
#include "engine/anim/runner_controller.h"
#include "engine/anim/running_style.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/math3d.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/creator/clothing_manager.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/energy_meter_controller.h"
#include "game/locomotion/gravity_modifier.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/online/play_fab_manager.h"
#include "game/race/racer_audio.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

// Looks of the template's own markers, each with its reason.
/// The player's indicator is the yellow of the race screen's flash, the others a quiet grey.
constexpr glm::vec4 HUD_PLAYER_COLOUR{1.0f, 0.85f, 0.0f, 1.0f};
constexpr glm::vec4 HUD_OTHER_COLOUR{0.8f, 0.8f, 0.8f, 1.0f};
constexpr glm::vec4 MARKER_COLOUR{0.2f, 0.45f, 1.0f, 0.6f};
constexpr float HUD_INDICATOR_RADIUS = 0.08f;
/// A disc round the player's feet, thin enough to lie on the track.
constexpr float MARKER_RADIUS = 0.6f;
constexpr float MARKER_THICKNESS = 0.01f;
/// Sweat: a few drops a second falling off the upper body, small and brief.
/// A racer's footfalls and blocks are heard at full level within a few strides of the
/// camera and fade with distance beyond: the lane beside the camera is loud, the far end quiet.
constexpr float RACER_SOUND_NEAR = 6.0f;
constexpr float RACER_SOUND_FAR = 300.0f;

// At 30 drops a second living 0.4 s, about 12 drops are in the air at once, so a steady flow stays
// well below this cap.
constexpr int SWEAT_MAX_PARTICLES = 60;
constexpr float SWEAT_RATE = 30.0f;
constexpr float SWEAT_LIFETIME = 0.4f;
constexpr glm::vec3 SWEAT_BOX{0.3f, 0.3f, 0.2f};
// With the gravity of 9.81 set in addRunner, a drop covers about 0.6 + 0.78 = 1.4 units downwards
// in its 0.4 s, before jitter.
constexpr glm::vec3 SWEAT_VELOCITY{0.0f, -1.5f, 0.0f};
constexpr glm::vec4 SWEAT_COLOUR{0.75f, 0.88f, 1.0f, 0.6f};

// Searches the racer's descendants by name, so the rig has to be arranged before the first call.
engine::Ref<engine::GameObject> boneOf(engine::GameObject& racer, std::string_view name) {
    return racer.findDescendant(name);
}

}  // namespace

RacerFactory::RacerFactory(engine::Scene& scene) : scene_(scene) {
    hudPlayer_ = std::make_shared<engine::Material>(HUD_PLAYER_COLOUR,
                                                    std::string(engine::Material::SHADER_UNLIT));
    hudOther_ = std::make_shared<engine::Material>(HUD_OTHER_COLOUR,
                                                   std::string(engine::Material::SHADER_UNLIT));
    markerMaterial_ = std::make_shared<engine::Material>(
        MARKER_COLOUR, std::string(engine::Material::SHADER_UNLIT));
    // The marker's alpha of 0.6 shows as translucency only with alpha blending, and the
    // transparent queue draws it after the opaque surfaces it has to blend with.
    markerMaterial_->blend = engine::BlendMode::Alpha;
    markerMaterial_->renderQueue = engine::RenderQueue::TRANSPARENT;
}

// Defaulted here, where the member types that the header only forward-declares are complete.
RacerFactory::~RacerFactory() = default;

void RacerFactory::setPlayFabManager(engine::Ref<PlayFabManager> playFabManager) {
    playFabManager_ = playFabManager;
    // An existing template is updated in place; one still to be built takes the reference from
    // playFabManager_ in buildTemplate.
    if (template_) {
        // Relies on buildTemplate having added PlayerAttributes, so the component is used without
        // a null check.
        template_->getComponent<PlayerAttributes>()->playFabManager = playFabManager;
    }
}

// Passing null just forgets the catalogue: a template that is already dressed keeps its outfit,
// and one built afterwards stays undressed until a manager is set.
void RacerFactory::setClothingManager(engine::Ref<ClothingManager> clothingManager) {
    clothingManager_ = clothingManager;
    if (template_ && clothingManager_) {
        clothingManager_->dressTemplate(*template_);
    }
}

engine::Ref<engine::GameObject> RacerFactory::racerTemplate() {
    // A destroyed template reads as null here, so the next request builds a new one with whichever
    // managers are wired at that time.
    if (!template_) {
        buildTemplate();
    }
    return template_;
}

engine::Ref<engine::GameObject> RacerFactory::makeRacer(engine::Ref<engine::GameObject> parent) {
    auto racer = makeInactiveRacer(parent);
    // The copy is inactive like its template, so activation is the last step, once the racer has
    // its parent and name.
    racer->setActive(true);
    return racer;
}

engine::Ref<engine::GameObject> RacerFactory::makeInactiveRacer(
    engine::Ref<engine::GameObject> parent) {
    auto racer = scene_.instantiate(racerTemplate(), parent);
    racer->setName("Racer");
    return racer;
}

// Index 0 is the drive style and index 1 the bounce style. Reordering the list would change which
// look each animatorNum gives.
std::vector<std::shared_ptr<const engine::AnimatorController>> RacerFactory::runningStyles() {
    const engine::RunningStyle drive = engine::RunningStyle::drive();
    engine::RunningStyle bounce = engine::RunningStyle::bounce();
    // A style is the racer's look: both step to the same leg timing, so what a racer drew
    // changes how it runs, not how fast (the bouncy timing alone ran the 400 m 3 s faster).
    bounce.driveTime = drive.driveTime;
    bounce.strikeTime = drive.strikeTime;
    bounce.trailTime = drive.trailTime;
    bounce.stanceTimeStart = drive.stanceTimeStart;
    bounce.stanceTimeTop = drive.stanceTimeTop;
    bounce.launchStanceTime = drive.launchStanceTime;
    // Just the stance scale of these three leg settings is taken over. The rest of them stays the
    // bounce style's own, which keeps the two looks apart.
    bounce.nonDriveLeg.stanceScale = drive.nonDriveLeg.stanceScale;
    bounce.driveLeg.stanceScale = drive.driveLeg.stanceScale;
    bounce.cruiseLeg.stanceScale = drive.cruiseLeg.stanceScale;
    return {std::make_shared<const engine::RunnerController>(drive),
            std::make_shared<const engine::RunnerController>(bounce)};
}

void RacerFactory::buildTemplate() {
    template_ = scene_.createObject("Racer Template");
    // Switched off before any component is added, so the scripts attached below do not run on the
    // template.
    template_->setActive(false);
    auto attributes = template_->addComponent<PlayerAttributes>();
    attributes->playFabManager = playFabManager_;
    // Current and base values start equal, which puts the body at proportions 1: 70 inches and 160
    // pounds.
    attributes->baseHeight = attributes->height = BASE_HEIGHT;
    attributes->baseWeight = attributes->weight = BASE_WEIGHT;
    attributes->animatorControllers = runningStyles();
    addBones(*template_, *attributes);
    addArticles(*template_, *attributes);
    addRunner(*template_, *attributes);
    addSounds(*template_);
    // Dressing comes last because the manager works on the article objects that addArticles has
    // just made.
    if (clothingManager_) {
        clothingManager_->dressTemplate(*template_);
    }
}

void RacerFactory::addSounds(engine::GameObject& racer) {
    engine::AudioSystem* audio = scene_.services().audio;
    // Adds one more AudioSource to the same object at each call, so the sources cannot be told
    // apart by component type; RacerAudio's fields say which is which.
    const auto source = [&racer, audio](const char* clip, bool spatial, bool loop) {
        auto s = racer.addComponent<engine::AudioSource>();
        // Without an audio service the source is still made, with a null clip, so RacerAudio's
        // references are filled either way.
        s->clip = audio ? audio->clip(clip) : nullptr;
        s->spatial = spatial;
        s->loop = loop;
        s->minDistance = RACER_SOUND_NEAR;
        s->maxDistance = RACER_SOUND_FAR;
        return s;
    };
    auto sounds = racer.addComponent<RacerAudio>();
    // The gun and the wind are the player's own: heard in the middle, wherever the camera is.
    sounds->as_startingGun = source("gunshot", false, false);
    sounds->as_blockRattle = source("block_rattle", true, false);
    sounds->as_blockExit = source("block_exit", true, false);
    sounds->as_footfall = source("footfall", true, false);
    // The wind is the only source that loops.
    sounds->as_wind = source("wind", false, true);
}

void RacerFactory::addBones(engine::GameObject& racer, PlayerAttributes& a) {
    // Paired with BONE_NAMES by index: slot 3, for example, receives the object named
    // "thighRight". The two lists must keep the same order and length, since the loop below runs
    // to the length of the name list.
    engine::Ref<engine::GameObject>* bones[] = {
        &a.head,         &a.neck,      &a.torso,         &a.thighRight,   &a.thighLeft,
        &a.shinRight,    &a.shinLeft,  &a.upperArmRight, &a.upperArmLeft, &a.lowerArmRight,
        &a.lowerArmLeft, &a.footRight, &a.footLeft};
    // The lookups below find nothing until this has laid out the joints under the racer.
    engine::BipedRig::arrange(scene_, racer);
    for (std::size_t i = 0; i < BONE_NAMES.size(); ++i) {
        *bones[i] = boneOf(racer, BONE_NAMES[i]);
    }
}

void RacerFactory::addArticles(engine::GameObject& racer, PlayerAttributes& a) {
    // Paired with ARTICLE_NAMES by index, under the same rule as the bones. The objects hang
    // directly on the racer, not on a bone, and are left bare here; their renderers come with the
    // dressing.
    engine::Ref<engine::GameObject>* articles[] = {&a.smr_dummy, &a.smr_top,   &a.smr_bottoms,
                                                   &a.smr_shoes, &a.smr_socks, &a.smr_headband,
                                                   &a.smr_sleeve};
    for (std::size_t i = 0; i < ARTICLE_NAMES.size(); ++i) {
        *articles[i] = scene_.createObject(std::string(ARTICLE_NAMES[i]), racer.ref());
    }
}

// Needs the head, torso and foot references that addBones fills, because they become parents and
// collider holders here. Everything the scripts refer to is made before the reference is set.
void RacerFactory::addRunner(engine::GameObject& racer, PlayerAttributes& a) {
    const engine::Ref<engine::GameObject> self = racer.ref();
    auto root = boneOf(racer, engine::BipedRig::HIPS_NAME);
    // This is 310 + 15 = 325 degrees about the right axis. The same constant goes into torsoAngle
    // below, so the pose and the runner's reading of it agree from the start.
    root->transform().localRotation = engine::angleAxis(ROOT_REST_PITCH, engine::VEC_RIGHT);

    auto gyro = scene_.createObject("gyro", self);

    // The chest collider, seven levels below the racer.
    engine::Ref<engine::GameObject> node = a.torso;
    // Each pass hangs the new node under the previous one. Counting below the racer: root 1, torso
    // 2, spine 3, spine1 4, spine2 5, chest 6, and the collider's node 7. Adding or removing a
    // level would make a climb of CHEST_DEPTH steps miss the racer.
    for (std::string_view name : SPINE_NAMES) {
        node = scene_.createObject(std::string(name), node);
    }
    auto chest = scene_.createObject(std::string(CHEST_NAME), node);
    chest->setTag("Chest");
    chest->addComponent<engine::BoxCollider>(CHEST_SIZE, CHEST_CENTER);

    // On the head, so it rides just above it however the runner leans or how tall it is.
    auto hud = scene_.createObject("HUD Indicator", a.head);
    hud->transform().localPosition = glm::vec3(0.0f, HUD_INDICATOR_HEIGHT, 0.0f);
    // Starts in the other racers' colour. PlayerAnimationV2 receives this renderer and both
    // materials below, so the colour can be switched on each racer.
    auto hudRenderer = hud->addComponent<engine::MeshRenderer>(
        engine::Mesh::sphere(HUD_INDICATOR_RADIUS, 12, 8), hudOther_);

    auto marker = scene_.createObject("Marker", self);
    marker->addComponent<engine::MeshRenderer>(
        engine::Mesh::cylinder(MARKER_RADIUS, MARKER_THICKNESS, 24), markerMaterial_);
    // Lifted by its own thickness so the disc does not share a plane with the ground at the
    // racer's origin, where the two would flicker.
    marker->transform().localPosition = glm::vec3(0.0f, MARKER_THICKNESS, 0.0f);
    // Off in the template, so a new copy shows no disc until it is switched on through the
    // reference held by PlayerAnimationV2.
    marker->setActive(false);

    auto sweatObject = scene_.createObject("Sweat", a.torso);
    sweatObject->transform().localPosition = glm::vec3(0.0f, 0.35f, 0.0f);
    auto sweat = sweatObject->addComponent<engine::ParticleSystem>();
    sweat->maxParticles = SWEAT_MAX_PARTICLES;
    sweat->emissionRate = SWEAT_RATE;
    sweat->lifetime = SWEAT_LIFETIME;
    sweat->emitterSize = SWEAT_BOX;
    sweat->startVelocity = SWEAT_VELOCITY;
    sweat->velocityJitter = glm::vec3(0.3f, 0.3f, 0.3f);
    sweat->gravity = glm::vec3(0.0f, -9.81f, 0.0f);
    sweat->color = SWEAT_COLOUR;
    sweat->streakWidth = 0.01f;

    auto rb = racer.addComponent<engine::RigidBody>();
    rb->mass = RACER_MASS;
    // Contacts cannot tip the body over. The lean is a rotation of the hips node, not of the body.
    rb->freezeRotation = true;
    rb->useGravity = true;
    // Kept awake, so a racer holding still in the blocks does not drop out of the simulation.
    rb->canSleep = false;

    auto gravity = racer.addComponent<GravityModifier>();
    gravity->rb = rb;
    gravity->magnitude = GRAVITY_MAGNITUDE;

    auto oc = racer.addComponent<OrientationController>();
    oc->rb = rb;
    auto emc = racer.addComponent<EnergyMeterController>();
    emc->sweatParticles = sweat;

    auto anim = racer.addComponent<PlayerAnimationV2>();
    // The two scripts refer to each other, so this half of the link has to wait until the
    // animation script exists.
    oc->animation = anim;
    anim->gyro = gyro;
    anim->hudIndicatorT = hud;
    anim->hudIndicatorRenderer = hudRenderer;
    anim->marker = marker;
    anim->root = root;
    anim->rb = rb;
    anim->headT = a.head;
    anim->rightFoot = a.footRight;
    anim->leftFoot = a.footLeft;
    anim->transitionSpeed = TRANSITION_SPEED;
    anim->attributes = a.selfRef<PlayerAttributes>();
    anim->oc = oc;
    anim->emc = emc;
    anim->frictionMagnitude = FRICTION_MAGNITUDE;
    anim->maxUpSpeed = MAX_UP_SPEED;
    anim->leans = LEANS;
    anim->contactCostScale = CONTACT_COST_SCALE;
    // A fresh racer holds the lean its hips show, and reads that torso angle until it runs.
    anim->zTilt = START_LEAN;
    anim->torsoAngle = ROOT_REST_PITCH;
    anim->hudIndicatorMat_player = hudPlayer_;
    anim->hudIndicatorMat_nonPlayer = hudOther_;

    // Each pair holds a foot and the address of the runner's field for that foot's script. Both
    // feet get identical colliders and share the racer's one body, and the write through the
    // address links the script back to the runner.
    for (auto [foot, script] : {std::pair{a.footRight, &anim->rightFootScript},
                                std::pair{a.footLeft, &anim->leftFootScript}}) {
        auto bc = foot->addComponent<engine::BoxCollider>(engine::BipedRig::FOOT_COLLIDER_SIZE,
                                                          engine::BipedRig::FOOT_COLLIDER_CENTER);
        bc->friction = FOOT_FRICTION;
        bc->frictionCombine = FOOT_FRICTION_COMBINE;
        bc->bounciness = 0.0f;
        auto footScript = foot->addComponent<RacerFootV2>();
        footScript->bc = bc;
        footScript->rb = rb;
        footScript->animation = anim;
        *script = footScript;
    }

    auto bot = racer.addComponent<Bot_AI>();
    bot->anim = anim;
    bot->att = a.selfRef<PlayerAttributes>();

    auto tc = racer.addComponent<TimerController>();
    tc->attributes = a.selfRef<PlayerAttributes>();
    tc->animation = anim;
    tc->oc = oc;

    // Last on the racer, so its step poses the bones after the runner has written its
    // parameters and leaned the hips.
    auto animator = racer.addComponent<engine::Animator>();
    animator->hipsName = std::string(engine::BipedRig::HIPS_NAME);
    // With 0.35, a lean that grows from the starting 15 to 35 degrees shows as 20 x 0.35 = 7
    // degrees in the torso.
    animator->torsoFollowsLean = TORSO_FOLLOWS_LEAN;
    anim->animator = animator;
    a.animator = animator;
    // Called once the attributes hold both the animator and the controller list that buildTemplate
    // set earlier.
    a.setAnimations(PlayerAttributes::FROM_THIS);
}

}  // namespace game
