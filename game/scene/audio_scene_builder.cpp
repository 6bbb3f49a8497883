/*
 * Creates the scene's sound objects and ties them to the settings controls. Building makes the
 * effect sources, the music player and the race cues, and leaves the controller and the music
 * manager on the global controller. Binding picks both up from there, so it has to come after
 * building to connect anything. From then on the controls act through listeners, which also store
 * the music settings as they change.
 */
#include "game/scene/audio_scene_builder.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/race/audio_controller.h"
#include "game/race/music_manager.h"
#include "game/race/race_audio_cues.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

/// The clips of the six slots, in slot order.
constexpr const char* SLOT_CLIPS[AudioController::SLOT_COUNT] = {
    "gunshot", "block_rattle", "block_exit", "crowd", "voice_marks", "voice_set"};
// Kept in the same order as SLOT_CLIPS, since one index picks both the object's name and its clip.
constexpr const char* SLOT_NAMES[AudioController::SLOT_COUNT] = {
    "Gunshot Source",  "Block Rattle Source", "Block Exit Source",
    "Cheering Source", "Voice Ready Source",  "Voice Set Source"};
/// The menu music; the first is the intro the playlist opens with.
constexpr const char* TRACK_CLIPS[] = {"music_intro", "music_run", "music_cool"};
/// The stored "Audio Volume" the race sounds' slider covers: 0.2 plays every source at 1.
constexpr float SOUND_SLIDER_MAX = 1.0f / AudioController::VOLUME_SCALE;
/// Mixed in so the music's and crowd's draws differ from the scene's own sequence.
constexpr std::uint32_t AMBIENT_SALT = 0x5eedc0deu;

}  // namespace

void AudioSceneBuilder::build(engine::Ref<engine::GameObject> managers,
                              engine::Ref<engine::GameObject> camera) {
    engine::AudioSystem* audio = scene_.services().audio;
    // Without an audio system each clip is null, yet the objects are still created and linked.
    const auto clip = [audio](const char* name) { return audio ? audio->clip(name) : nullptr; };

    auto controllerObject = scene_.createObject("Audio Controller", managers);
    auto controller = controllerObject->addComponent<AudioController>();
    // Sources are appended in slot order, so a slot's number is also its index in audioSources. A
    // slot whose clip is null still gets its source, which keeps the later ones in place.
    for (int k = 0; k < AudioController::SLOT_COUNT; ++k) {
        auto source = scene_.createObject(SLOT_NAMES[k], controllerObject)
                          ->addComponent<engine::AudioSource>();
        source->clip = clip(SLOT_CLIPS[k]);
        source->loop = k == AudioController::CHEERING;
        controller->audioSources.push_back(source);
    }
    gc_->audioController = controller;

    auto musicObject = scene_.createObject("Music Manager", managers);
    auto music = musicObject->addComponent<MusicManager>();
    music->gc = gc_;
    music->audio = musicObject->addComponent<engine::AudioSource>();
    // Unlike the slots, a track without a clip is left out, so tracks can be shorter than the
    // list. With the intro absent, "music_run" moves to the front.
    for (const char* track : TRACK_CLIPS)
        if (auto c = clip(track))
            music->tracks.push_back(std::move(c));
    // The music gets a generator of its own, so its later draws do not shift the scene's sequence.
    // Without a scene generator, music->random stays as it was.
    if (const engine::Random* sceneRandom = scene_.services().random)
        music->random = std::make_shared<engine::Random>(sceneRandom->derived(AMBIENT_SALT));
    gc_->musicManager = music;

    auto cues = scene_.createObject("Race Audio Cues", managers)->addComponent<RaceAudioCues>();
    cues->gc = gc_;
    // Read once, so the cues start with whatever race manager gc_ holds at this moment.
    cues->raceManager = gc_->raceManager;
    cues->audioController = controller;
    cues->musicManager = music;

    if (camera)
        camera->addComponent<engine::AudioListener>();
}

void AudioSceneBuilder::bindSettings(engine::Ref<engine::Button> toggle,
                                     engine::Ref<engine::Slider> musicSlider,
                                     engine::Ref<engine::Slider> soundSlider) {
    const auto music = gc_->musicManager;
    const auto controller = gc_->audioController;
    if (!toggle || !musicSlider || !soundSlider)
        return;
    // Set ahead of the next check, so the slider has its range even when there is no audio to
    // bind. It also precedes the listener below, so a value change caused by the new range does
    // not reach that listener.
    soundSlider->setMaxValue(SOUND_SLIDER_MAX);
    if (!music || !controller)
        return;
    controller->volumeSlider = soundSlider;
    music->audioButton = toggle;
    music->audioSlider = musicSlider;
    if (auto label = toggle->gameObject()->findChild("Text"))
        music->audioButtonText = label->getComponent<engine::Text>();
    if (!toggle->getComponent<engine::Image>())
        toggle->gameObject()->addComponent<engine::Image>();

    // The listeners keep this plain pointer, so the store has to outlive the controls that call
    // them.
    engine::PreferenceStore* prefs = scene_.services().prefs;
    toggle->onClick.addListener([music, prefs] {
        if (!music)
            return;
        music->toggleMusic();
        // Written after the toggle, so the stored 1 or 0 is the new state.
        if (prefs)
            prefs->setInt(PrefKeys::MUSIC_ON, music->sound ? 1 : 0);
    });
    // Moving the slider while muted only sets the level the music comes back at.
    musicSlider->onValueChanged.addListener([music, prefs](float value) {
        if (!music)
            return;
        if (music->sound)
            music->setVolumeFromSlider();
        // Stored with the music on or off; while muted this is all that the listener does.
        if (prefs)
            prefs->setFloat(PrefKeys::MUSIC_VOLUME, value);
    });
    // The value is passed on as it is, and unlike the music's level it is not written to the
    // preferences here.
    soundSlider->onValueChanged.addListener([controller](float value) {
        if (controller)
            controller->setVolume(value);
    });
}

}  // namespace game
