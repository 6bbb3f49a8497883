/*
 * Draws, resets or keeps a racer's looks, build, stats and running style, and copies them and its
 * recorded run between racers. The set methods change fields, and those for clothing, body and
 * animation then push the fields to renderers, bones and animator. The copy methods change fields
 * only, so a copied look shows once the matching set method runs with FROM_THIS. Random stats
 * depend on legX, so setBodyProportions has to run before setStats. Recording arrays and personal
 * bests sit behind shared pointers: copying a section shares them, while clone gives the new
 * component its own.
 */
#include "game/racer/player_attributes.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "game/creator/article_renderer.h"
#include "game/creator/clothing_manager.h"
#include "game/online/play_fab_manager.h"
#include "game/racer/text_reader.h"

namespace game {
namespace {

// Nine digits allow 1,000,000,000 different endings for the same racer and display name.
constexpr int ID_DIGITS = 9;

template <class T>
std::shared_ptr<std::vector<T>> zeros(int length) {
    // The clamp has to come before the cast: -1 cast to size_t would ask for a huge vector instead
    // of an empty one.
    return std::make_shared<std::vector<T>>(static_cast<std::size_t>(std::max(length, 0)), T{});
}

// Copies the pointed-to value into a new allocation, so later writes through either pointer stay
// apart. Null stays null.
template <class T>
std::shared_ptr<T> ownCopy(const std::shared_ptr<T>& shared) {
    return shared ? std::make_shared<T>(*shared) : nullptr;
}

// A bone that is not wired is skipped, so a racer with only some of its bones can still be scaled.
void setScale(const engine::Ref<engine::GameObject>& bone, glm::vec3 scale) {
    if (bone) {
        bone->transform().localScale = scale;
    }
}

/// Render queue of the first article drawn (the shoes); each further article one less.
constexpr int ARTICLE_RENDER_QUEUE = 3000;

/// Shows the clothing values held on the article renderers (setClothing's last step).
void applyClothing(PlayerAttributes& att) {
    const auto& clothingManager = att.clothingManager;
    if (!clothingManager) {
        return;
    }
    // The renderer and colour members are references into the racer, so an Article must not
    // outlive the PlayerAttributes it was built from.
    struct Article {
        std::string_view name;
        const engine::Ref<engine::GameObject>& renderer;
        int mesh;
        int material;
        const PlayerAttributes::Colour& colour;
    };
    // In the order of their render queues: each article draws before the ones under it.
    const Article articles[] = {
        {"shoes", att.smr_shoes, att.shoesMeshNumber, att.shoesMaterialNumber, att.shoesRGB},
        {"socks", att.smr_socks, att.socksMeshNumber, att.socksMaterialNumber, att.socksRGB},
        {"top", att.smr_top, att.topMeshNumber, att.topMaterialNumber, att.topRGB},
        {"bottoms", att.smr_bottoms, att.bottomsMeshNumber, att.bottomsMaterialNumber,
         att.bottomsRGB},
        {"sleeve", att.smr_sleeve, att.sleeveMeshNumber, att.sleeveMaterialNumber, att.sleeveRGB},
        {"headband", att.smr_headband, att.headbandMeshNumber, att.headbandMaterialNumber,
         att.headbandRGB},
        {"dummy", att.smr_dummy, att.dummyMeshNumber, att.dummyMaterialNumber, att.dummyRGB}};
    int place = 0;
    for (const Article& a : articles) {
        // The place advances before the renderer check, so a missing article still uses up its
        // number and the others keep theirs: shoes 3000, socks 2999, top 2998, down to the dummy
        // at 2994.
        const int queue = ARTICLE_RENDER_QUEUE - place++;
        auto renderer = a.renderer ? a.renderer->getComponent<ArticleRenderer>()
                                   : engine::Ref<ArticleRenderer>();
        if (!renderer) {
            continue;
        }
        // A number the catalogue does not have (a record from elsewhere) is kept as it is and
        // shown as the article's first entry, so the racer is never drawn without a body.
        auto mesh = clothingManager->getMesh(a.name, a.mesh);
        if (!mesh) {
            mesh = clothingManager->getMesh(a.name, 0);
        }
        // The material falls back separately from the mesh, so a known mesh with an unknown
        // material number keeps its mesh and takes material 0.
        auto base = clothingManager->getMaterial(a.name, a.material);
        if (!base) {
            base = clothingManager->getMaterial(a.name, 0);
        }
        // Colour and blend settings are written into this instance and not into the catalogue's
        // material, which other racers use too. Without a catalogue material a default one is
        // built, so the lines below have something to write to.
        auto instance = base ? base->instance() : std::make_shared<engine::Material>();
        instance->color = {a.colour[0], a.colour[1], a.colour[2], 1.0f};
        // The standard shader's alpha-blended fade mode: source alpha over one minus source
        // alpha, depth writes on, so a racer can be drawn partly transparent.
        instance->setFloat("_Mode", 2.0f);
        instance->setInt("_SrcBlend", 5);
        instance->setInt("_DstBlend", 10);
        instance->setInt("_ZWrite", 1);
        instance->disableKeyword("_ALPHATEST_ON");
        instance->enableKeyword("_ALPHABLEND_ON");
        instance->disableKeyword("_ALPHAPREMULTIPLY_ON");
        instance->renderQueue = queue;
        // The mesh is still null here if the catalogue has no entry 0 for the article either.
        renderer->setSharedMesh(std::move(mesh));
        renderer->setSharedMaterial(std::move(instance));
    }
}

}  // namespace

// Starts with no time in the four events and with empty recording arrays, so those eleven pointers
// are not null even before a recording is set up. energyPath is not among them and stays null.
PlayerAttributes::PlayerAttributes()
    : personalBests(std::make_shared<std::array<float, 4>>(std::array<float, 4>{-1, -1, -1, -1})) {
    setPaths(0);
}

// Example: racerName "Ace" and displayName "x:y" give "Ace_xy_" followed by nine digits.
std::string PlayerAttributes::generateID(std::string_view racerName, std::string_view displayName,
                                         engine::Random& random) {
    std::string id(racerName);
    id += '_';
    for (char c : displayName) {
        if (c != ':') {
            id += c;
        }
    }
    // Both underscores are written even when the display name is empty, as in "Ace__012345678".
    id += '_';
    for (int i = 0; i < ID_DIGITS; ++i) {
        // The upper bound has to be exclusive: a draw of 10 would give '0' + 10, which is ':', the
        // separator that IDs must not contain.
        id += static_cast<char>('0' + random.range(0, 10));
    }
    return id;
}

// May return null when no generator is registered, so callers check the result before drawing.
engine::Random* PlayerAttributes::random() const {
    return services().random;
}

// The name is settled first because the new id is built from it.
void PlayerAttributes::setInfo(int setting) {
    if (setting == RANDOM) {
        racerName = TextReader::getRandomName();
    }
    engine::Random* rng = random();
    // Without a generator the old id is kept, although RANDOM has already changed the name.
    if (rng == nullptr) {
        return;
    }
    const std::string displayName =
        playFabManager ? playFabManager->thisUserDisplayName : std::string();
    id = generateID(racerName, displayName, *rng);
}

void PlayerAttributes::setStats(int setting) {
    if (setting == DEFAULT) {
        POWER = 2.8875f;
        TRANSITION_PIVOT_SPEED = 200;
        QUICKNESS = KNEE_DOMINANCE = TURNOVER = FITNESS = LAUNCH_POWER = CURVE_POWER = CRUISE = 1;
    } else if (setting == FROM_THIS) {
        // the stats held are the racer's
    } else if (setting == RANDOM) {
        if (engine::Random* rng = random()) {
            setStatsFromDraw(rng->range(LOWEST_STAT_DRAW, HIGHEST_STAT_DRAW));
        }
    }
}

// Example with legX 1: r = 0.5 gives POWER 2.8875, FITNESS about 0.785 and LAUNCH_POWER about
// 1.118, while r = 1 gives about 2.789, 1 and 0.866. legX has to stay below 2, since a negative
// base with these fractional exponents yields NaN; the random proportions keep it between about
// 0.90 and 1.10.
void PlayerAttributes::setStatsFromDraw(float r) {
    const float L = legX;
    QUICKNESS = 0.95f * std::pow(2.0f - L, 0.1f);
    TURNOVER = std::pow(2.0f - L, 0.5f);
    KNEE_DOMINANCE = 2.0f - L;
    POWER = 2.8875f * std::pow(L, 0.5f) * std::pow(2.0f - (r + 0.5f), 0.05f);
    FITNESS = fitnessOfDraw(r);
    LAUNCH_POWER = std::pow(2.0f - (r + 0.25f), 0.5f);
    CRUISE = r;
    TRANSITION_PIVOT_SPEED = 200;
    CURVE_POWER = 1;
}

// Static, so the fitness belonging to a draw can be worked out without a racer. r must not be
// negative. Since the exponent is below 1, low draws are lifted: 0.5 becomes about 0.785, and 1
// stays 1.
float PlayerAttributes::fitnessOfDraw(float r) {
    return std::pow(r, 0.35f);
}

void PlayerAttributes::setAnimations(int setting) {
    if (setting == RANDOM) {
        engine::Random* rng = random();
        // Without a generator the style fields and the animator's controller both stay as they
        // are.
        if (rng == nullptr) {
            return;
        }
        // The upper bound is exclusive, which keeps the index inside the list; likewise leadLeg
        // becomes 0 or 1.
        animatorNum = rng->range(0, static_cast<int>(animatorControllers.size()));
        leadLeg = rng->range(0, 2);
        armSpeedFlexL = rng->range(0.9f, 1.1f);
        // Flex and extend speeds of an arm add up to 2, so a faster flex is paid for by a slower
        // extension: 0.9 goes with 1.1.
        armSpeedExtendL = 2.0f - armSpeedFlexL;
        // Bots move both arms at the same speeds; other racers get a separate draw for the right
        // arm. The object's tag therefore has to be set before this runs.
        if (object().tag().starts_with("Bot")) {
            armSpeedFlexR = armSpeedFlexL;
            armSpeedExtendR = armSpeedExtendL;
        } else {
            armSpeedFlexR = rng->range(0.9f, 1.1f);
            armSpeedExtendR = 2.0f - armSpeedFlexR;
        }
    }
    applyAnimatorController();
}

void PlayerAttributes::applyAnimatorController() {
    // A running style the template does not have (a record from elsewhere) keeps the one
    // playing rather than pointing the animator at nothing.
    if (animator && animatorNum >= 0 &&
        static_cast<std::size_t>(animatorNum) < animatorControllers.size()) {
        animator->setController(animatorControllers[static_cast<std::size_t>(animatorNum)]);
    }
}

// RANDOM without a catalogue or generator keeps the values held, just as FROM_THIS does, and still
// goes on to applyClothing.
void PlayerAttributes::setClothing(int setting) {
    if (setting == DEFAULT) {
        dummyMeshNumber = topMeshNumber = bottomsMeshNumber = shoesMeshNumber = socksMeshNumber =
            headbandMeshNumber = 0;
        sleeveMeshNumber = 2;
        dummyMaterialNumber = topMaterialNumber = bottomsMaterialNumber = shoesMaterialNumber =
            socksMaterialNumber = headbandMaterialNumber = sleeveMaterialNumber = 0;
        dummyRGB = {0.62f, 0.5f, 0.25f};
        topRGB = bottomsRGB = shoesRGB = socksRGB = headbandRGB = sleeveRGB = {1, 1, 1};
    } else if (setting == RANDOM && clothingManager && random() != nullptr) {
        engine::Random& rng = *random();
        // The three calls take from the same generator in turn, so swapping them would change the
        // outfit that a given generator state produces.
        const std::vector<int> meshes = clothingManager->getRandomMeshNumbers(rng);
        const std::vector<int> materials = clothingManager->getRandomMaterialNumbers(rng);
        const std::vector<ClothingManager::Colour> colours = clothingManager->getRandomColors(rng);
        // The catalogue's order: dummy, top, bottoms, shoes, socks, headband, sleeve.
        int* meshFields[] = {&dummyMeshNumber, &topMeshNumber,   &bottomsMeshNumber,
                             &shoesMeshNumber, &socksMeshNumber, &headbandMeshNumber,
                             &sleeveMeshNumber};
        int* materialFields[] = {&dummyMaterialNumber,   &topMaterialNumber,
                                 &bottomsMaterialNumber, &shoesMaterialNumber,
                                 &socksMaterialNumber,   &headbandMaterialNumber,
                                 &sleeveMaterialNumber};
        Colour* colourFields[] = {&dummyRGB, &topRGB,      &bottomsRGB, &shoesRGB,
                                  &socksRGB, &headbandRGB, &sleeveRGB};
        // The three field tables must list the articles in the same order, because one index
        // serves all of them. Each list needs at least seven entries; at() throws
        // std::out_of_range on a shorter one.
        for (std::size_t i = 0; i < 7; ++i) {
            *meshFields[i] = meshes.at(i);
            *materialFields[i] = materials.at(i);
            *colourFields[i] = colours.at(i);  // a new array, never written into the old one
        }
    }
    applyClothing(*this);
}

// Changes the material each renderer holds at the moment, so call it after setClothing. A later
// setClothing installs new instances, and this has to be called again.
void PlayerAttributes::renderInForeground() {
    const std::string shader = clothingManager
                                   ? clothingManager->shader_renderOnTop
                                   : std::string(engine::Material::SHADER_RENDER_ON_TOP);
    for (const auto* article :
         {&smr_dummy, &smr_top, &smr_bottoms, &smr_shoes, &smr_socks, &smr_headband, &smr_sleeve}) {
        auto renderer =
            *article ? (*article)->getComponent<ArticleRenderer>() : engine::Ref<ArticleRenderer>();
        if (!renderer) {
            continue;
        }
        if (const auto& material = renderer->sharedMaterial()) {
            // The colour is saved before the shader changes and written back afterwards, so the
            // article keeps its tint.
            const glm::vec4 colour = material->color;
            material->shader = shader;
            material->color = colour;
        }
        renderer->setForeground(true);
    }
}

void PlayerAttributes::setBodyProportions(int setting) {
    if (setting != RANDOM && setting != FROM_THIS && setting != DEFAULT) {
        return;
    }
    // The reset also matters for RANDOM, which does not draw every factor: headY, headZ, armY,
    // armZ, legY, legZ and feetY stay at 1.
    if (setting == DEFAULT || setting == RANDOM) {
        headX = headY = headZ = neckX = neckY = neckZ = torsoX = torsoY = torsoZ = 1;
        armX = armY = armZ = legX = legY = legZ = feetX = feetY = feetZ = 1;
    }
    if (setting == RANDOM) {
        engine::Random* rng = random();
        // Without a generator RANDOM ends up the same as DEFAULT, with every factor 1.
        if (rng != nullptr) {
            engine::Random& u = *rng;
            // The mean of two draws stays within 0.95 to 1.05 but falls near 1 more often than a
            // single draw would.
            torsoX = (u.range(0.95f, 1.05f) + u.range(0.95f, 1.05f)) * 0.5f;
            torsoY = u.range(0.9f, 1.1f);
            torsoZ = torsoY * u.range(0.8f, 1.2f);
            // The neck takes the inverse of the torso's Y and Z factors, so their products are 1:
            // a torsoY of 1.1 gives a neckY of about 0.909.
            neckY = 1.0f / torsoY;
            neckZ = 1.0f / torsoZ;
            legX = torsoX;
            armX = std::pow(1.0f / torsoY, 0.75f);
            neckX = u.range(0.5f, 1.5f) / torsoX;
            // One factor scales arms and legs together. The legs start from the torso's width and
            // the arms from the inverse of its Y factor, so a torsoY of 0.9 gives an armX of about
            // 1.082 before k.
            const float k = u.range(0.95f, 1.05f);
            armX = k * armX;
            legX = k * legX;
            // Makes headX, neckX and torsoX multiply to 1. Since neckX * torsoX is the draw made
            // for the neck, headX is its inverse: a draw of 0.5 gives a headX of 2.
            headX = (1.0f / neckX) * (1.0f / torsoX);
            const float thighScale = thighRight ? thighRight->transform().localScale.x : 1.0f;
            feetX = feetZ = 2.0f - thighScale;
        }
    }
    setScale(torso, {torsoX, torsoY, torsoZ});
    setScale(head, {headX, headY, headZ});
    setScale(neck, {neckX, neckY, neckZ});
    for (const auto& arm : {upperArmRight, upperArmLeft, lowerArmRight, lowerArmLeft}) {
        setScale(arm, {armX, armY, armZ});
    }
    setScale(thighRight, {legX, legY, legZ});
    setScale(thighLeft, {legX, legY, legZ});
    // The shins take the inverse of legX on Y and Z, so legX must not be 0. A legX of 1.1 gives
    // about 0.909 on both axes.
    setScale(shinRight, {legX, 1.0f / legX, 1.0f / legX});
    setScale(shinLeft, {legX, 1.0f / legX, 1.0f / legX});
    setScale(footRight, {feetX, feetY, feetZ});
    // The left foot takes the scale the right foot bone now has, so the two match; the factors are
    // used directly when there is no right foot.
    setScale(footLeft,
             footRight ? footRight->transform().localScale : glm::vec3{feetX, feetY, feetZ});
    // Derived from the template's base figures, so applying the same body again (every load)
    // gives the same height and weight instead of scaling them once more.
    height = baseHeight * (std::pow(neckX, 0.05f) * (std::sqrt(torsoX) * std::sqrt(legX)));
    // Uses the height computed just above, so the order matters. At a height of 70 the second
    // factor is 1 and only the torso counts: torsoY and torsoZ of 1.1 give about 1.165 times
    // baseWeight.
    weight = baseWeight * (std::pow(torsoY * torsoZ, 0.8f) * std::pow(height / 70.0f, 2.48f));
}

// Points this racer at new arrays instead of clearing the old ones. A racer that shared the old
// arrays keeps them with their contents, and the sharing ends, so ghost data meant to be shared
// has to be copied after this call.
void PlayerAttributes::setPaths(int length) {
    velMagPath = zeros<float>(length);
    velPathX = zeros<float>(length);
    velPathY = zeros<float>(length);
    velPathZ = zeros<float>(length);
    posPathX = zeros<float>(length);
    posPathZ = zeros<float>(length);
    posPathY = zeros<float>(length);
    rightInputPath = zeros<int>(length);
    leftInputPath = zeros<int>(length);
    sphere1Prog = zeros<float>(length);
    sphere2Prog = zeros<float>(length);
}

void PlayerAttributes::copyAttributesFromOther(const PlayerAttributes& other,
                                               std::string_view whichAttributes) {
    if (whichAttributes == "info") {
        copyInfo(other);
    } else if (whichAttributes == "stats") {
        copyStats(other);
    } else if (whichAttributes == "ghost data") {
        copyGhostData(other);
    } else if (whichAttributes == "clothing") {
        copyClothing(other);
    } else if (whichAttributes == "body proportions") {
        copyBodyProportions(other);
    } else if (whichAttributes == "animation properties") {
        // The section names must match exactly, including case and spaces.
        copyAnimationProperties(other);
    } else if (whichAttributes == "all") {
        // id and resultString are copied only here, not by a single section. Lane, isRacing,
        // finishTime, resultTag, resultColor, energyPath and runFrames are left alone even by
        // "all".
        id = other.id;
        copyInfo(other);
        resultString = other.resultString;
        copyStats(other);
        copyGhostData(other);
        copyClothing(other);
        copyBodyProportions(other);
        copyAnimationProperties(other);
    }
}

void PlayerAttributes::copyAttributesFromOther(engine::Ref<engine::GameObject> other,
                                               std::string_view whichAttributes) {
    if (!other) {
        return;
    }
    if (auto source = other->getComponent<PlayerAttributes>()) {
        copyAttributesFromOther(*source, whichAttributes);
    }
}

// Only the pointer to the personal bests is copied, so a time written through one racer is seen by
// the other. totalScore is a plain value and does not follow later changes.
void PlayerAttributes::copyInfo(const PlayerAttributes& other) {
    racerName = DEFAULT_NAME;  // the other's name is not taken over
    personalBests = other.personalBests;
    totalScore = other.totalScore;
}

void PlayerAttributes::copyStats(const PlayerAttributes& other) {
    POWER = other.POWER;
    TRANSITION_PIVOT_SPEED = other.TRANSITION_PIVOT_SPEED;
    QUICKNESS = other.QUICKNESS;
    KNEE_DOMINANCE = other.KNEE_DOMINANCE;
    TURNOVER = other.TURNOVER;
    FITNESS = other.FITNESS;
    LAUNCH_POWER = other.LAUNCH_POWER;
    CURVE_POWER = other.CURVE_POWER;
    CRUISE = other.CRUISE;
}

// Afterwards both racers record into the same arrays, but pathLength and leanLockTick are copies.
// When one racer finishes a run, the other sees the new entries yet keeps its old length until
// this is called again.
void PlayerAttributes::copyGhostData(const PlayerAttributes& other) {
    pathLength = other.pathLength;
    leanLockTick = other.leanLockTick;
    velMagPath = other.velMagPath;
    velPathX = other.velPathX;
    velPathY = other.velPathY;
    velPathZ = other.velPathZ;
    posPathX = other.posPathX;
    posPathY = other.posPathY;
    posPathZ = other.posPathZ;
    rightInputPath = other.rightInputPath;
    leftInputPath = other.leftInputPath;
    sphere1Prog = other.sphere1Prog;
    sphere2Prog = other.sphere2Prog;
}

// Takes over numbers and colours only. The renderers keep showing the old outfit until
// setClothing(FROM_THIS) runs on this racer.
void PlayerAttributes::copyClothing(const PlayerAttributes& other) {
    // The body is copied with the other articles: the creator's random outfit picks it too.
    dummyMeshNumber = other.dummyMeshNumber;
    topMeshNumber = other.topMeshNumber;
    bottomsMeshNumber = other.bottomsMeshNumber;
    shoesMeshNumber = other.shoesMeshNumber;
    socksMeshNumber = other.socksMeshNumber;
    headbandMeshNumber = other.headbandMeshNumber;
    sleeveMeshNumber = other.sleeveMeshNumber;
    dummyMaterialNumber = other.dummyMaterialNumber;
    topMaterialNumber = other.topMaterialNumber;
    bottomsMaterialNumber = other.bottomsMaterialNumber;
    shoesMaterialNumber = other.shoesMaterialNumber;
    socksMaterialNumber = other.socksMaterialNumber;
    headbandMaterialNumber = other.headbandMaterialNumber;
    sleeveMaterialNumber = other.sleeveMaterialNumber;
    dummyRGB = other.dummyRGB;
    topRGB = other.topRGB;
    bottomsRGB = other.bottomsRGB;
    shoesRGB = other.shoesRGB;
    socksRGB = other.socksRGB;
    headbandRGB = other.headbandRGB;
    sleeveRGB = other.sleeveRGB;
}

// The copied height and weight hold until setBodyProportions next runs, which derives them again
// from this racer's own base figures.
void PlayerAttributes::copyBodyProportions(const PlayerAttributes& other) {
    headX = other.headX, headY = other.headY, headZ = other.headZ;
    neckX = other.neckX, neckY = other.neckY, neckZ = other.neckZ;
    torsoX = other.torsoX, torsoY = other.torsoY, torsoZ = other.torsoZ;
    armX = other.armX, armY = other.armY, armZ = other.armZ;
    legX = other.legX, legY = other.legY, legZ = other.legZ;
    feetX = other.feetX, feetY = other.feetY, feetZ = other.feetZ;
    height = other.height;
    weight = other.weight;
}

// animatorNum is an index into this racer's own animatorControllers, which are not copied, so both
// racers need the same list for it to mean the same style.
void PlayerAttributes::copyAnimationProperties(const PlayerAttributes& other) {
    animatorNum = other.animatorNum;
    leadLeg = other.leadLeg;
    armSpeedFlexL = other.armSpeedFlexL;
    armSpeedExtendL = other.armSpeedExtendL;
    armSpeedFlexR = other.armSpeedFlexR;
    armSpeedExtendR = other.armSpeedExtendR;
}

// Matches by prefix, so tags with a suffix get the colour too. The result points to a string
// literal and need not be freed.
const char* PlayerAttributes::resultColorForTag(std::string_view tag) {
    if (tag.starts_with("Player")) {
        return "blue";
    }
    if (tag.starts_with("Ghost")) {
        return "#5962ff";
    }
    if (tag.starts_with("Bot")) {
        return "#666666";
    }
    return nullptr;
}

void PlayerAttributes::start() {
    resultTag.clear();
    // A tag without a colour of its own leaves resultColor as it was.
    if (const char* colour = resultColorForTag(object().tag())) {
        resultColor = colour;
    }
}

std::unique_ptr<engine::Component> PlayerAttributes::clone() const {
    // The copy constructor leaves the arrays shared with the source. Without the next step, a
    // racer made from the template would record into the template's arrays.
    auto copy = std::make_unique<PlayerAttributes>(*this);
    copy->unshareArrays();
    return copy;
}

// A new shared array field has to be added here, or clones will go on sharing it with their
// source.
void PlayerAttributes::unshareArrays() {
    personalBests = ownCopy(personalBests);
    velMagPath = ownCopy(velMagPath);
    velPathX = ownCopy(velPathX);
    velPathY = ownCopy(velPathY);
    velPathZ = ownCopy(velPathZ);
    posPathX = ownCopy(posPathX);
    posPathY = ownCopy(posPathY);
    posPathZ = ownCopy(posPathZ);
    rightInputPath = ownCopy(rightInputPath);
    leftInputPath = ownCopy(leftInputPath);
    sphere1Prog = ownCopy(sphere1Prog);
    sphere2Prog = ownCopy(sphere2Prog);
    energyPath = ownCopy(energyPath);
}

// After clone the bone and article references still point at the source's objects; this passes
// them through the remap. A new reference to an object within the racer belongs in this list.
// clothingManager and playFabManager are not in it, so a clone keeps the ones it copied.
void PlayerAttributes::remapRefs(const engine::RefRemap& remap) {
    for (auto* ref : {&smr_dummy,    &smr_top,       &smr_bottoms,  &smr_shoes, &smr_socks,
                      &smr_headband, &smr_sleeve,    &head,         &neck,      &torso,
                      &thighRight,   &thighLeft,     &shinRight,    &shinLeft,  &upperArmRight,
                      &upperArmLeft, &lowerArmRight, &lowerArmLeft, &footRight, &footLeft}) {
        remap.remap(*ref);
    }
    // Handled apart from the loop because its reference type differs from the GameObject
    // references listed there.
    remap.remap(animator);
}

}  // namespace game
