/*
 * Builds the athletics stadium as scene objects, computing its shapes from TrackLayout instead of
 * loading them. build() makes one Stadium, hands it to each step by reference and returns it, so
 * every step hangs its objects under s.track and leaves the references others need in the same
 * struct. The flat surfaces come from ovalPoint(), which FlatMesh turns into bands and then
 * meshes; stands, blocks and hurdles are put together from boxes. Start lines, split lines and
 * hurdles are posed lane by lane from TrackLayout's points, while the finish and checkpoint span
 * all lanes at once.
 */
#include "game/scene/stadium_builder.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math3d.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/race/hurdle_controller.h"
#include "game/race/starting_block_controller.h"

namespace game {
namespace {

using L = TrackLayout;

/// The four pieces of the oval, in running order from the finish line.
enum class Section { Bend1, BackStraight, Bend2, HomeStraight };
constexpr Section SECTIONS[] = {Section::Bend1, Section::BackStraight, Section::Bend2,
                                Section::HomeStraight};

/// Enough steps that a bend's outer edge (radius about 73) looks round from the infield.
constexpr int BEND_STEPS = 128;
/// Straights are flat; a few steps keep the per-vertex lighting and fog smooth.
constexpr int STRAIGHT_STEPS = 8;
/// The field under everything lies this far below the surfaces at its edges.
constexpr float FIELD_DEPTH = 0.3f;
/// The field is drawn after everything solid on it: the surfaces hide most of it, and the
/// pixels they hide are then never shaded.
constexpr int FIELD_RENDER_QUEUE = engine::RenderQueue::GEOMETRY + 1;

/// The spark burst of a launch: short orange streaks thrown up and out, falling back.
constexpr glm::vec4 SPARK_COLOUR{1.0f, 0.72f, 0.25f, 0.9f};
/// Each block's sparks differ, so neighbouring lanes do not spark in step.
constexpr std::uint32_t SPARK_SEED = 977u;

/// The point at `offset` from the oval's centre axis (a radius on the bends, |x - centre x|
/// on the straights) at fraction t of `section`.
glm::vec3 ovalPoint(Section section, float offset, float t, float y) {
    // t runs from 0 to 1 in the running direction, and each section's end has to land on the next
    // one's start or the pieces part at the seam. Bend1, for instance, ends at phi = pi, where cos
    // is -1 and the point lies `offset` on the low-x side, the side BackStraight then follows.
    // Bend2 carries on from pi to 2 pi and comes out on the high-x side, where HomeStraight runs.
    switch (section) {
        case Section::Bend1: {
            const float phi = t * L::PI;
            return L::bendCentre(1) + glm::vec3(offset * std::cos(phi), y, offset * std::sin(phi));
        }
        case Section::BackStraight:
            return {L::CENTRE_X - offset, y, L::FINISH_Z - t * L::STRAIGHT_LENGTH};
        case Section::Bend2: {
            const float phi = L::PI + t * L::PI;
            return L::bendCentre(2) + glm::vec3(offset * std::cos(phi), y, offset * std::sin(phi));
        }
        case Section::HomeStraight:
        default:
            return {L::CENTRE_X + offset, y, L::BACK_BEND_Z + t * L::STRAIGHT_LENGTH};
    }
}

bool isBend(Section s) {
    return s == Section::Bend1 || s == Section::Bend2;
}

/// Triangles facing up, gathered for one mesh.
struct FlatMesh {
    // positions and uvs grow together in add(), so one index serves both. Corners are not shared
    // between quads: each quad adds four vertices of its own and six indices.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t add(glm::vec3 p) {
        positions.push_back(p);
        // The texture coordinates are the ground coordinates themselves, so a texture would run on
        // without a break from one band or section to the next.
        uvs.emplace_back(p.x, p.z);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    /// Two triangles of the quad a-b-c-d (in order round it), turned to face +y.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const std::uint32_t i0 = add(a), i1 = add(b), i2 = add(c), i3 = add(d);
        // The sign of the first triangle's normal tells which way a-b-c turns, and the other
        // branch swaps the order so that the face is not seen from below only. Callers can
        // therefore give corners either way round. Only a-b-c is tested, so it must have some
        // area; d may fall on a, as it does where the infield's bands shrink to the bend's centre.
        if (glm::cross(b - a, c - a).y >= 0.0f) {
            indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
        } else {
            indices.insert(indices.end(), {i0, i2, i1, i0, i3, i2});
        }
    }
    /// The band between offsets `from` and `to` over a whole section.
    void band(Section section, float from, float to, float y) {
        // On a bend each of the 128 steps turns 180 / 128, about 1.4 degrees. At radius 73 that
        // gives chords about 1.8 long that stray from the true arc by about 0.0055 at most.
        // Neighbouring bands must use the same step count, so that their shared edge has the same
        // corners on both sides and no slivers open between them.
        const int steps = isBend(section) ? BEND_STEPS : STRAIGHT_STEPS;
        for (int i = 0; i < steps; ++i) {
            const float t0 = static_cast<float>(i) / steps;
            const float t1 = static_cast<float>(i + 1) / steps;
            quad(ovalPoint(section, from, t0, y), ovalPoint(section, to, t0, y),
                 ovalPoint(section, to, t1, y), ovalPoint(section, from, t1, y));
        }
    }
    std::shared_ptr<engine::Mesh> build(const std::string& name) const {
        // Every vertex gets a straight-up normal instead of one worked out from its triangles.
        // That holds only while each band is level, which it is because band() uses a single y for
        // all its corners.
        const std::vector<glm::vec3> up(positions.size(), engine::VEC_UP);
        auto mesh = engine::Mesh::fromVertices(positions, indices, up, uvs);
        mesh->name = name;
        return mesh;
    }
};

/// Offset of lane boundary i (0 = the inner kerb, LANE_COUNT = the outer edge).
float boundary(int i) {
    // Lane n, counted from 1, lies between boundary(n - 1) and boundary(n), so there is one
    // boundary more than there are lanes.
    return L::INNER_EDGE_RADIUS + static_cast<float>(i) * L::LANE_WIDTH;
}

std::shared_ptr<engine::Material> material(const char* name, glm::vec4 colour, float glossiness) {
    auto m = std::make_shared<engine::Material>(colour);
    m->name = name;
    m->glossiness = glossiness;
    return m;
}

/// A painted strip `width` across and `depth` along, lifted above the surface, centred on
/// its object.
std::shared_ptr<engine::Mesh> marking(float width, float depth) {
    auto mesh = engine::Mesh::plane({width, depth});
    mesh->name = "Marking";
    // The lift is baked into the vertices, so an object carrying the strip can sit exactly at
    // ground level. Without it a strip laid on the surfaces at y = 0 would share their plane and
    // flicker against them.
    for (auto& v : mesh->vertices) {
        v.position.y += StadiumBuilder::MARKING_LIFT;
    }
    return mesh;
}

glm::mat4 placed(glm::vec3 centre) {
    return glm::translate(glm::mat4(1.0f), centre);
}

}  // namespace

// These four materials are members because several objects or steps share them: the line material,
// for one, serves the lane lines, the starting lines and the finish line. Materials needed by a
// single step are made inside that step.
StadiumBuilder::StadiumBuilder(engine::Scene& scene) : scene_(scene) {
    lineMaterial_ = material("Lines", LINE_COLOUR, 0.1f);
    blockMaterial_ = material("Starting Block", {0.62f, 0.64f, 0.68f, 1.0f}, 0.7f);
    pedalMaterial_ = material("Pedal", {0.12f, 0.18f, 0.45f, 1.0f}, 0.4f);
    hurdleMaterial_ = material("Hurdle", {0.95f, 0.95f, 0.95f, 1.0f}, 0.3f);
}

// A given track is built into, and a null one makes a new "Track" object. The track must be set
// before any step runs, since they all parent to it. The order of the steps also affects the
// sparks: their seeds come from the scene's object count, so moving a step that creates objects
// across buildStarts() changes them.
Stadium StadiumBuilder::build(engine::Ref<engine::GameObject> track) {
    Stadium s;
    s.track = track ? track : scene_.createObject("Track");
    buildGround(s);
    buildSurfaces(s);
    buildStands(s);
    buildCentres(s);
    buildStarts(s);
    buildFinishAndCheckpoint(s);
    buildSplitLines(s);
    buildHurdlesSet(s);
    return s;
}

engine::Ref<engine::GameObject> StadiumBuilder::child(const std::string& name,
                                                      engine::Ref<engine::GameObject> parent) {
    return scene_.createObject(name, parent);
}

// Both pointers are taken by value and then moved into the renderer. A caller that passes a named
// pointer keeps its own share, which is how one mesh or material can serve many objects.
engine::Ref<engine::GameObject> StadiumBuilder::meshObject(const std::string& name,
                                                           engine::Ref<engine::GameObject> parent,
                                                           std::shared_ptr<engine::Mesh> mesh,
                                                           std::shared_ptr<engine::Material> mat) {
    auto o = child(name, parent);
    o->addComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

void StadiumBuilder::buildGround(Stadium& s) {
    s.ground = child("Ground", s.track);
    // This object carries a collider but no renderer; what is seen of the ground comes from
    // buildSurfaces().
    s.ground->setTag("Ground");
    const glm::vec3 middle{L::CENTRE_X, 0.0f, (L::FINISH_Z + L::BACK_BEND_Z) * 0.5f};
    s.ground->transform().setPosition(middle);
    // A thick slab whose top face is the running surface at y = 0.
    s.ground->addComponent<engine::BoxCollider>(
        glm::vec3(2.0f * GROUND_HALF_EXTENT, 2.0f, 2.0f * GROUND_HALF_EXTENT),
        glm::vec3(0.0f, -1.0f, 0.0f));
}

// Lanes are gathered afresh for each section and become one object per section, so that the two
// bends can be handed out separately. Lines, infield and surroundings collect all four sections
// and become one object each. The vertices already hold their place on the oval, so these objects
// are given no position of their own.
void StadiumBuilder::buildSurfaces(Stadium& s) {
    s.trackMaterial = material("Track", TRACK_COLOUR, 0.05f);
    const float halfLine = LINE_WIDTH * 0.5f;
    // Index k pairs these names with SECTIONS, so both lists and the loop's count of 4 have to
    // change together.
    const char* names[] = {"Curve 1 Surface", "Back Straight Surface", "Curve 2 Surface",
                           "Home Straight Surface"};
    FlatMesh lines, infield, surroundings;
    for (int k = 0; k < 4; ++k) {
        const Section section = SECTIONS[k];
        // Lane surfaces and lines side by side in one plane, never on top of each other.
        FlatMesh lanes;
        for (int i = 0; i < L::LANE_COUNT; ++i) {
            // Each lane gives up half a line's width at both edges, and the lines below fill
            // exactly those gaps. The infield and surroundings stop half a line short of the
            // outermost boundaries for the same reason. Changing one of these edges alone would
            // open a gap or make two faces overlap in one plane.
            lanes.band(section, boundary(i) + halfLine, boundary(i + 1) - halfLine, 0.0f);
        }
        for (int i = 0; i <= L::LANE_COUNT; ++i) {
            lines.band(section, boundary(i) - halfLine, boundary(i) + halfLine, 0.0f);
        }
        // Offset 0 is the oval's centre axis, so on a bend this band is a half disc fanning out
        // from the bend's centre, and on a straight it covers half of the infield's width.
        infield.band(section, 0.0f, boundary(0) - halfLine, 0.0f);
        surroundings.band(section, boundary(L::LANE_COUNT) + halfLine,
                          boundary(L::LANE_COUNT) + SURROUNDINGS_WIDTH, 0.0f);
        auto piece = meshObject(names[k], s.track, lanes.build(names[k]), s.trackMaterial);
        if (section == Section::Bend1) {
            s.curve1_surface = piece;
        } else if (section == Section::Bend2) {
            s.curve2_surface = piece;
        }
    }
    meshObject("Lane Lines", s.track, lines.build("Lane Lines"), lineMaterial_);
    meshObject("Infield", s.track, infield.build("Infield"),
               material("Infield", INFIELD_COLOUR, 0.02f));
    auto grass = material("Surroundings", SURROUNDINGS_COLOUR, 0.02f);
    meshObject("Surroundings", s.track, surroundings.build("Surroundings"), grass);
    // The field beyond: below the surfaces, so it shows only where they end.
    auto field = engine::Mesh::plane(glm::vec2(2.0f * GROUND_HALF_EXTENT), {8, 8});
    field->name = "Field";
    auto fieldObject = meshObject("Field", s.track, field, grass);
    fieldObject->getComponent<engine::MeshRenderer>()->renderQueue = FIELD_RENDER_QUEUE;
    fieldObject->transform().setPosition(
        {L::CENTRE_X, -FIELD_DEPTH, (L::FINISH_Z + L::BACK_BEND_Z) * 0.5f});
}

void StadiumBuilder::buildStands(Stadium& s) {
    auto stands = child("Stands", s.track);
    auto standMaterial = material("Stand", STAND_COLOUR, 0.1f);
    auto seatMaterial = material("Seats", SEAT_COLOUR, 0.3f);
    const float middleZ = standMiddleZ();
    // The home side comes first, so s.stands holds the home stand at index 0 and the back stand at
    // index 1.
    for (const float side : {1.0f, -1.0f}) {
        engine::Mesh tiers, seats;
        for (int i = 0; i < STAND_TIERS; ++i) {
            // Each tier is a solid block standing on the ground, not a step laid on the one
            // before: tier 0 is one rise high and tier 2 three rises. Placing its centre at half
            // its height puts its foot at y = 0, and the seats then start at its full height. All
            // tiers of a side are merged into one mesh and all its seats into another, so a stand
            // needs only two renderers.
            const float height = TIER_RISE * static_cast<float>(i + 1);
            const float x = tierMiddle(i);
            tiers.append(*engine::Mesh::box({TIER_DEPTH, height, STAND_LENGTH}),
                         placed({side * x, height * 0.5f, middleZ}));
            const float seatX = x + SEAT_BACK;
            seats.append(*engine::Mesh::box({TIER_DEPTH * 0.5f, SEAT_HEIGHT, STAND_LENGTH}),
                         placed({side * seatX, height + SEAT_HEIGHT * 0.5f, middleZ}));
        }
        const char* name = side > 0.0f ? "Home Stand" : "Back Stand";
        auto stand = child(name, stands);
        s.stands.push_back(stand);
        meshObject("Tiers", stand, std::make_shared<engine::Mesh>(std::move(tiers)), standMaterial);
        meshObject("Seats", stand, std::make_shared<engine::Mesh>(std::move(seats)), seatMaterial);
    }
}

void StadiumBuilder::buildCentres(Stadium& s) {
    // The two centres are bare objects that carry nothing but a position.
    s.curve1_sphere = child("Curve 1 Sphere", s.track);
    s.curve1_sphere->transform().setPosition(L::orientationCentre(1));
    s.curve2_sphere = child("Curve 2 Sphere", s.track);
    s.curve2_sphere->transform().setPosition(L::orientationCentre(2));
}

void StadiumBuilder::buildStarts(Stadium& s) {
    // One strip, a lane wide, serves every starting line of every event; only the objects' poses
    // differ.
    auto startLineMarking = marking(L::LANE_WIDTH, LINE_WIDTH);
    for (int event = RACE_EVENT_60M; event < RACE_EVENT_COUNT; ++event) {
        const std::string e(eventName(event));
        auto& marker = s.startMarkers[event];
        // A marker that the given track already has under this name is kept and moved into place;
        // one is created only when none is found. `marker` refers to the slot in s.startMarkers,
        // so either way the result is stored there.
        marker = s.track->findChild(e + " Start");
        if (!marker) {
            marker = child(e + " Start", s.track);
        }
        marker->transform().setPosition(L::startMarkerPosition(event));
        // The marker faces between the headings of the two middle lanes, because lanes that start
        // on a bend do not all point the same way. With eight lanes these would be lanes 4 and 5.
        // Adding the two headings gives their middle direction, though not a unit vector.
        const int middle = L::LANE_COUNT / 2;
        marker->transform().setRotation(engine::lookRotation(
            L::startPoint(event, middle).heading + L::startPoint(event, middle + 1).heading));

        auto lines = child("Starting Lines " + e, s.track);
        auto blocks = child("Starting Blocks " + e, s.track);
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            const LanePoint start = L::startPoint(event, lane);
            auto line = meshObject(e + " Line " + std::to_string(lane), lines, startLineMarking,
                                   lineMaterial_);
            line->transform().setPosition(start.position);
            line->transform().setRotation(engine::lookRotation(start.heading));
            // Lanes count from 1 in names and in TrackLayout calls, but from 0 in these arrays.
            s.startingLines[event][lane - 1] = line;
            // The block takes its pose from the line object, so the line must already have its
            // position and rotation here.
            s.startingBlocks[event][lane - 1] =
                buildStartingBlock(e + " Block " + std::to_string(lane), blocks, *line);
        }
    }
}

engine::Ref<engine::GameObject> StadiumBuilder::buildStartingBlock(
    const std::string& name, engine::Ref<engine::GameObject> parent,
    const engine::GameObject& line) {
    // The pose the race set-up gives a block behind its line.
    constexpr float BEHIND_LINE = 1.0f;
    // The block's origin floats this far above its line, so its children reach the ground at a
    // local y of -ABOVE_LINE. The rail's centre, for example, is at -0.22 + 0.025 = -0.195, which
    // puts its underside at -0.22, level with the line.
    constexpr float ABOVE_LINE = 0.22f;
    auto block = child(name, parent);
    const auto& lineT = line.transform();
    block->transform().setPosition(lineT.position() - BEHIND_LINE * lineT.forward() +
                                   ABOVE_LINE * engine::VEC_UP);
    block->transform().setRotation(lineT.rotation());

    auto rb = block->addComponent<engine::RigidBody>();
    rb->mass = BLOCK_MASS;
    block->addComponent<engine::BoxCollider>(BLOCK_COLLIDER_SIZE, BLOCK_COLLIDER_CENTER);
    auto controller = block->addComponent<StartingBlockController>();
    controller->rb = rb;

    // The rail the pedals sit on, along the block, lying on the ground.
    const float railHeight = 0.05f;
    auto rail = engine::Mesh::box({0.08f, railHeight, BLOCK_COLLIDER_SIZE.z});
    auto railObject = meshObject("Rail", block, rail, blockMaterial_);
    railObject->transform().localPosition = {0.0f, -ABOVE_LINE + railHeight * 0.5f, 0.0f};

    // Pedals: plates leaning back at 55 degrees, facing the feet that push off them.
    auto plate = engine::Mesh::box({0.14f, 0.02f, 0.2f});
    // Both pedals share the one plate mesh and differ only in name and rest position, which is
    // local to the block and so follows it when it moves.
    auto pedal = [&](const char* pedalName, glm::vec3 rest) {
        auto p = meshObject(pedalName, block, plate, pedalMaterial_);
        p->transform().localPosition = rest;
        p->transform().localRotation = engine::euler(-55.0f, 0.0f, 0.0f);
        return p;
    };
    controller->rightPedal = pedal("Right Pedal", RIGHT_PEDAL_REST);
    controller->leftPedal = pedal("Left Pedal", LEFT_PEDAL_REST);

    auto sparksObject = child("Sparks", block);
    sparksObject->transform().localPosition = {0.0f, -ABOVE_LINE + 0.05f, 0.0f};
    auto sparks = sparksObject->addComponent<engine::ParticleSystem>();
    // At 600 a second the 150 particles are reached after 0.25 s, before the first ones die at
    // 0.35 s, so this cap limits a long burst rather than the lifetime.
    sparks->maxParticles = 150;
    sparks->emissionRate = 600.0f;
    sparks->lifetime = 0.35f;
    sparks->emitterSize = {0.3f, 0.05f, 0.6f};
    sparks->startVelocity = {0.0f, 2.5f, 0.0f};
    sparks->velocityJitter = {2.0f, 1.5f, 2.0f};
    sparks->gravity = {0.0f, -9.81f, 0.0f};
    sparks->color = SPARK_COLOUR;
    sparks->streakTime = 0.02f;
    sparks->streakWidth = 0.012f;
    // The object count has grown between any two blocks, so no two get the same seed. Each lane
    // adds six objects (line, block, rail, two pedals and sparks), which sets neighbouring lanes'
    // seeds six apart.
    sparks->seed = SPARK_SEED + static_cast<std::uint32_t>(scene_.objectCount());
    auto glow = std::make_shared<engine::Material>(glm::vec4(1.0f), "Unlit");
    // Additive blending adds the streaks' light to what is behind them, so overlapping sparks grow
    // brighter instead of covering each other.
    glow->blend = engine::BlendMode::Additive;
    sparks->material = glow;
    controller->sparks = sparks;
    return block;
}

engine::Ref<engine::GameObject> StadiumBuilder::lineTrigger(const std::string& name,
                                                            engine::Ref<engine::GameObject> parent,
                                                            const LanePoint& at, float width) {
    auto o = child(name, parent);
    o->transform().setPosition(at.position);
    o->transform().setRotation(engine::lookRotation(at.heading));
    // The box stands on the ground and reaches forward from the line, not to both sides of it. Its
    // near face is the line itself, so a body running along the heading enters it exactly there; a
    // box centred on the line would be entered half its depth too early.
    auto box = o->addComponent<engine::BoxCollider>(
        glm::vec3(width, TRIGGER_HEIGHT, TRIGGER_DEPTH),
        glm::vec3(0.0f, TRIGGER_HEIGHT * 0.5f, TRIGGER_DEPTH * 0.5f));
    // As a trigger the box reports what passes through it without stopping it.
    box->isTrigger = true;
    return o;
}

void StadiumBuilder::buildFinishAndCheckpoint(Stadium& s) {
    // This is the middle of the lanes on the high-x side of the oval, where the home straight
    // runs, so one trigger `width` across covers every lane.
    const float middleX = L::CENTRE_X + (boundary(0) + boundary(L::LANE_COUNT)) * 0.5f;
    const float width = boundary(L::LANE_COUNT) - boundary(0);
    LanePoint finish;
    finish.position = {middleX, 0.0f, L::FINISH_Z};
    finish.heading = engine::VEC_FORWARD;
    s.finishLine = lineTrigger("Finish Line", s.track, finish, width);
    s.finishLine->addComponent<engine::MeshRenderer>(marking(width, LINE_WIDTH), lineMaterial_);

    LanePoint checkpoint = finish;
    // The home straight is run towards +z, so taking from z moves the checkpoint back up the track
    // and runners meet it before the finish. It gets no marking and stays invisible.
    checkpoint.position.z -= CHECKPOINT_BEFORE_FINISH;
    s.checkpoint = lineTrigger("Checkpoint", s.track, checkpoint, width);
}

void StadiumBuilder::buildSplitLines(Stadium& s) {
    struct Group {
        int event;
        float distance;  // the split's distance from the event's start
        // Points at the field of `s` that receives the group's parent object, which lets one loop
        // fill all three.
        engine::Ref<engine::GameObject>* out;
    };
    const Group groups[] = {{RACE_EVENT_100M, 120.0f, &s.splitLines_100m},
                            {RACE_EVENT_200M, 200.0f, &s.splitLines_200m},
                            {RACE_EVENT_400M, 400.0f, &s.splitLines_400m}};
    for (const auto& g : groups) {
        const std::string e(eventName(g.event));
        *g.out = child("Split Lines " + e, s.track);
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            // Every lane needs its own trigger because the distance is measured from that lane's
            // own start, so the points need not lie on one straight line across the track.
            lineTrigger("Split Line " + e + " " + std::to_string(lane), *g.out,
                        L::pointFromStart(g.event, lane, g.distance), L::LANE_WIDTH);
        }
    }
}

void StadiumBuilder::buildHurdlesSet(Stadium& s) {
    s.hurdlesSet = child("Hurdles Set", s.track);
    for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
        const LanePoint at = L::pointFromStart(RACE_EVENT_400M, lane, HURDLES_ROW_DISTANCE);
        buildHurdle("Hurdle " + std::to_string(lane), s.hurdlesSet, at.position, at.heading);
    }
    // Switching off the parent takes the whole row out at once; the set has to be activated before
    // its hurdles can be used.
    s.hurdlesSet->setActive(false);
}

engine::Ref<engine::GameObject> StadiumBuilder::buildHurdle(const std::string& name,
                                                            engine::Ref<engine::GameObject> parent,
                                                            glm::vec3 position, glm::vec3 heading) {
    // A 400m hurdle: 0.914 m high (bodies are about 1 unit a metre), a bar most of a lane wide.
    constexpr float HEIGHT = 0.914f;
    constexpr float BAR_WIDTH = 1.18f;
    constexpr float BAR_HEIGHT = 0.07f;
    constexpr float BAR_DEPTH = 0.03f;
    constexpr float STICK = 0.04f;
    constexpr float FOOT_DEPTH = 0.7f;
    constexpr float HURDLE_MASS = 6.0f;
    // The uprights stand flush with the bar's ends: (1.18 - 0.04) / 2 = 0.57 to their centres,
    // plus half a stick, is 0.59, half the bar's width. They are 0.914 - 0.07 = 0.844 high,
    // exactly up to the bar's underside, so the bar and stick colliders meet without overlapping.
    const float stickX = (BAR_WIDTH - STICK) * 0.5f;
    const float stickHeight = HEIGHT - BAR_HEIGHT;

    auto hurdle = child(name, parent);
    hurdle->transform().setPosition(position);
    hurdle->transform().setRotation(engine::lookRotation(heading));
    auto rb = hurdle->addComponent<engine::RigidBody>();
    rb->mass = HURDLE_MASS;
    auto controller = hurdle->addComponent<HurdleController>();
    const glm::vec3 barCentre{0.0f, HEIGHT - BAR_HEIGHT * 0.5f, 0.0f};
    // The bar and the two sticks are separate colliders on the one body, and the controller holds
    // each by name so that it can tell them apart. The feet drawn below have no collider.
    controller->barCollider = hurdle->addComponent<engine::BoxCollider>(
        glm::vec3(BAR_WIDTH, BAR_HEIGHT, BAR_DEPTH), barCentre);
    const glm::vec3 stickSize{STICK, stickHeight, STICK};
    controller->stickCollider_right = hurdle->addComponent<engine::BoxCollider>(
        stickSize, glm::vec3(stickX, stickHeight * 0.5f, 0.0f));
    controller->stickCollider_left = hurdle->addComponent<engine::BoxCollider>(
        stickSize, glm::vec3(-stickX, stickHeight * 0.5f, 0.0f));

    // The drawn shape reuses the colliders' sizes and centres, which keeps what is seen and what
    // is hit the same for the bar and sticks. Merging the parts gives the hurdle a single renderer
    // on the object that carries the rigid body.
    engine::Mesh shape;
    shape.append(*engine::Mesh::box({BAR_WIDTH, BAR_HEIGHT, BAR_DEPTH}), placed(barCentre));
    for (const float x : {stickX, -stickX}) {
        shape.append(*engine::Mesh::box(stickSize), placed({x, stickHeight * 0.5f, 0.0f}));
        // The feet point back towards the start, as a hurdle's do.
        shape.append(*engine::Mesh::box({STICK, STICK, FOOT_DEPTH}),
                     placed({x, STICK * 0.5f, -FOOT_DEPTH * 0.5f}));
    }
    shape.name = "Hurdle";
    hurdle->addComponent<engine::MeshRenderer>(std::make_shared<engine::Mesh>(std::move(shape)),
                                               hurdleMaterial_);
    return hurdle;
}

}  // namespace game
