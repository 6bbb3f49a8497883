/*
 * Builds and keeps the racer buttons for one stored ID list; sourceMemory names that list and also
 * decides whether the buttons act as players or ghosts. init() reads and sorts the records,
 * makeButton() turns each into a bound copy of a template, and placeByTime() puts it among its
 * neighbours. Button lookups walk the grid's children, while buttonIDs holds the IDs in the order
 * they were added. The selection count and IDs are shared with the buttons, which update them on
 * clicks. Screen positions are worked out separately in lateUpdate().
 */
#include "game/ui/selection_list_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "game/race/race_event.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"
#include "game/ui/delete_dialog_controller.h"
#include "game/ui/setup_manager.h"

namespace game {

void SelectionListScript::init(int _raceEvent, std::string_view _sourceMemory, int _maxSelectable,
                               int _minSelectable, bool _replaceLastSelection, bool _showIfNoTime) {
    // The old buttons may still be children of the grid while the new ones are made, as their
    // destruction is only requested here; placeByTime skips them for that reason.
    clear();
    buttonIDs.clear();
    selectedButtonIDs.clear();
    sourceMemory = std::string(_sourceMemory);
    maxSelectable = _maxSelectable;
    minSelectable = _minSelectable;
    replaceLastSelection = _replaceLastSelection;
    numSelected = 0;
    if (auto setup = setupManager())
        setup->botCount_max = SetupManager::MAX_BOTS;

    engine::PreferenceStore* prefs = services().prefs;
    if (prefs == nullptr)
        return;
    // isGhostList() looks at sourceMemory, so this has to come after the assignment above.
    const glm::u8vec4 colour = isGhostList() ? SelectionButtonScript::ghostButtonColor
                                             : SelectionButtonScript::playerButtonColor;
    struct Listed {
        std::string id;
        RacerRecord record;
        float time;
    };
    std::vector<Listed> listed;
    for (const std::string& id : RacerIdList(*prefs, sourceMemory).ids()) {
        auto record = SelectionButtonScript::readRacer(*prefs, id);
        if (!record) {
            if (services().log) {
                services().log->warn("racer {} listed under \"{}\" is not shown: {}", id,
                                     sourceMemory, record.error());
            }
            continue;
        }
        float time = isRaceEvent(_raceEvent) ? record->personalBests[_raceEvent] : -1.0f;
        if (std::isnan(time))
            time = -1.0f;  // keeps the sort's order strict
        if (!_showIfNoTime && time == -1.0f)
            continue;
        listed.push_back({id, std::move(record.value()), time});
    }
    // Added fastest last, so each new button stays behind the ones before it: the list shows
    // racers without a time first, then by time, ties in stored order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.time < b.time; });
    // Times -1, 9.9 and 10.4 are added in that order. placeByTime moves a button only in front of
    // a larger time, so in this loop each one stays last.
    for (const Listed& racer : listed)
        makeButton(racer.id, racer.record, _raceEvent, colour);
}

engine::Ref<engine::GameObject> SelectionListScript::addButton(const std::string& id, int raceEvent,
                                                               glm::u8vec4 color32) {
    if (services().log)
        services().log->info("添加按钮");
    const engine::PreferenceStore* prefs = services().prefs;
    auto record = prefs ? SelectionButtonScript::readRacer(*prefs, id)
                        : RecordResult<RacerRecord>(RecordError{"no store"});
    if (!record) {
        if (services().log)
            services().log->warn("error loading racer: {}: {}", id, record.error());
        return {};
    }
    return makeButton(id, record.value(), raceEvent, color32);
}

engine::Ref<engine::GameObject> SelectionListScript::makeButton(const std::string& id,
                                                                const RacerRecord& record,
                                                                int raceEvent,
                                                                glm::u8vec4 color32) {
    if (!grid) {
        if (services().log)
            services().log->error("racer list has no grid: no button for {}", id);
        return {};
    }
    const auto templ = ensureTemplate();
    auto obj = scene().instantiate(templ, grid);
    obj->setActive(true);
    auto script = obj->getComponent<SelectionButtonScript>();
    if (!script)
        script = obj->addComponent<SelectionButtonScript>();
    if (auto image = obj->getComponent<engine::Image>())
        image->color = glm::vec4(color32) / 255.0f;
    // Listeners are copied with the template, so the click is bound on the copy itself.
    if (auto button = obj->getComponent<engine::Button>()) {
        button->onClick.addListener([script] {
            if (script)
                script->toggle();
        });
    }
    if (auto pointer = obj->getComponent<engine::PointerEvents>()) {
        pointer->onPointerEnter.addListener([script](const engine::PointerEvent&) {
            if (script)
                script->showTooltip();
        });
        pointer->onPointerExit.addListener([script](const engine::PointerEvent&) {
            if (script)
                script->hideTooltip();
        });
    }
    if (auto del = obj->findChild(SelectionButtonScript::DELETE_BUTTON)) {
        if (auto button = del->getComponent<engine::Button>()) {
            button->onClick.addListener([script] {
                if (script)
                    script->showDeleteDialog();
            });
        }
    }
    // init() makes the button the grid's last child and setFromRecord() gives it a time;
    // placeByTime needs both, because it moves the button only when it finds a larger time.
    script->init(selfRef<SelectionListScript>());
    script->setFromRecord(id, record, raceEvent);
    placeByTime(*obj, script->timeValue());
    buttonIDs.push_back(id);
    return obj;
}

void SelectionListScript::placeByTime(engine::GameObject& button, float time) const {
    // Buttons on their way out (destroyed this frame) are neither compared nor counted, and
    // position k counts racer buttons only, so the new-racer button keeps its place.
    std::vector<engine::Ref<SelectionButtonScript>> live;
    for (const auto& b : buttons()) {
        if (!b->object().destroyRequested() && &b->object() != &button)
            live.push_back(b);
    }
    // Looks for the first ID whose button has a larger time and takes over the place at that
    // position. With 9.9 and 10.4 shown in the order they were added, a new 10.1 passes k = 0,
    // stops at k = 1 and lands between them. An equal time is not larger, so it does not stop the
    // search; if nothing is larger, the button stays last.
    for (std::size_t k = 0; k < buttonIDs.size(); ++k) {
        const auto found = std::find_if(live.begin(), live.end(),
                                        [&](const auto& b) { return b->id == buttonIDs[k]; });
        if (found == live.end() || !((*found)->timeValue() > time))
            continue;
        if (k < live.size())
            button.setSiblingIndex(live[k]->object().siblingIndex());
        return;
    }
}

engine::Ref<SelectionButtonScript> SelectionListScript::racerButtonOf(
    const engine::Ref<engine::GameObject>& child) const {
    // The template carries the same script as its copies, so the component lookup alone would
    // count it as a racer.
    if (!child || child == buttonTemplate)
        return {};
    if (gc && child == gc->newRacerButton)
        return {};
    return child->getComponent<SelectionButtonScript>();
}

// Returns a fresh list in grid order, so callers can toggle or destroy buttons while they loop
// over it. Buttons whose destruction was requested may still be in it.
std::vector<engine::Ref<SelectionButtonScript>> SelectionListScript::buttons() const {
    std::vector<engine::Ref<SelectionButtonScript>> out;
    if (!grid)
        return out;
    for (const auto& child : grid->children()) {
        if (auto b = racerButtonOf(child))
            out.push_back(b);
    }
    return out;
}

engine::Ref<SelectionButtonScript> SelectionListScript::getButtonScript(std::string_view id) const {
    for (const auto& b : buttons()) {
        if (b->id == id)
            return b;
    }
    return {};
}

engine::Ref<engine::GameObject> SelectionListScript::getButton(std::string_view id) const {
    const auto b = getButtonScript(id);
    return b ? b->gameObject() : engine::Ref<engine::GameObject>();
}

engine::Ref<engine::GameObject> SelectionListScript::getFirst() const {
    if (services().log)
        services().log->info("grid missing: {}", !grid);
    const auto all = buttons();
    return all.empty() ? engine::Ref<engine::GameObject>() : all.front()->gameObject();
}

// Selection state is not touched here, so a selected button has to be deselected first, as
// removeThisButtonAndForgetAssociatedRacer does. The text behind id is used again after the
// destroy call, so it should not belong to the button; that caller passes its own copy.
void SelectionListScript::removeButton(std::string_view id) {
    if (const auto b = getButton(id))
        scene().destroy(b);
    if (auto at = std::find(buttonIDs.begin(), buttonIDs.end(), id); at != buttonIDs.end()) {
        buttonIDs.erase(at);
    }
}

// Refills the labels in place and keeps selection and order; sorting by the new event's times
// takes a call to init(). A button whose record cannot be read keeps its old texts.
void SelectionListScript::setForEvent(int raceEvent) {
    for (const auto& b : buttons())
        b->setFromRacer(b->id, raceEvent);
}

void SelectionListScript::toggleAllOff() {
    // Going through toggle() keeps colour, preview racer and bot limit in step with each
    // deselection that minSelectable allows.
    for (const auto& b : buttons()) {
        if (b && b->selected)
            b->toggle();
    }
    numSelected = 0;
}

// Works through buttons(), so the template and the new-racer button survive. numSelected is left
// alone; init() zeroes it after this call.
void SelectionListScript::clear() {
    for (const auto& b : buttons())
        scene().destroy(b->gameObject());
    buttonIDs.clear();
    selectedButtonIDs.clear();
}

void SelectionListScript::setPreviewRacer(const std::string& id) {
    if (!gc || !previewRacer)
        return;
    const auto preview = previewRacer->getComponent<PlayerAttributes>();
    if (!preview)
        return;
    // A temporary racer serves as the source to copy from. The checks above come first so that
    // none is loaded without a preview to fill, and a failed load leaves the preview as it was.
    const auto temporary = gc->racerStore().loadRacer(id, RACE_EVENT_60M, "Untagged", false, false);
    if (!temporary)
        return;
    preview->copyAttributesFromOther(temporary, "body proportions");
    preview->copyAttributesFromOther(temporary, "clothing");
    preview->copyAttributesFromOther(temporary, "stats");
    preview->setClothing(PlayerAttributes::FROM_THIS);
    preview->setBodyProportions(PlayerAttributes::FROM_THIS);
    preview->setStats(PlayerAttributes::FROM_THIS);
    scene().destroy(temporary);
}

bool SelectionListScript::deleteButtonToDelete() {
    bool removed = false;
    // A button destroyed meanwhile (an event change rebuilt the list) is not deleted twice.
    if (buttonToDelete && !buttonToDelete->object().destroyRequested()) {
        buttonToDelete->removeThisButtonAndForgetAssociatedRacer();
        removed = true;
    }
    // Cleared in either case, so a second confirmation finds no target and returns false;
    // DeleteDialogController::deleteRacer relies on that result before it frees a slot.
    buttonToDelete = {};
    if (ddc)
        ddc->hide();
    return removed;
}

void SelectionListScript::forgetStoredRacer(const std::string& id) const {
    engine::PreferenceStore* prefs = services().prefs;
    if (prefs == nullptr || id.empty())
        return;
    // For the player and ghost lists this entry has to go before the check below, or the check
    // would find it and keep the record. A racer in both lists loses its record at the second
    // deletion, since the first still finds it in the other list.
    RacerIdList(*prefs, sourceMemory).remove(id);
    // A racer still listed elsewhere (a ghost of a deleted playable racer) keeps its record.
    if (RacerIdList(*prefs, RacerIdList::PLAYABLE_RACER_MEMORY).contains(id) ||
        RacerIdList(*prefs, RacerIdList::SAVED_RACER_MEMORY).contains(id)) {
        return;
    }
    prefs->deleteKey(id);
    // The runs a replay left behind go with it.
    const std::string replayKey = RacerStore::recordKey(id, true);
    for (int event = RACE_EVENT_60M; event < RACE_EVENT_COUNT; ++event) {
        prefs->deleteKey(RacerStore::pathsKey(id, event));
        prefs->deleteKey(RacerStore::pathsKey(replayKey, event));
    }
    if (services().log)
        services().log->info("racer {} deleted from the store", id);
}

bool SelectionListScript::isPlayerList() const {
    return sourceMemory == RacerIdList::PLAYABLE_RACER_MEMORY;
}

bool SelectionListScript::isGhostList() const {
    return sourceMemory == RacerIdList::SAVED_RACER_MEMORY;
}

engine::Ref<SetupManager> SelectionListScript::setupManager() const {
    return gc ? gc->setupManager : engine::Ref<SetupManager>();
}

// Built once, on first use, so cellSize has to be set before the first button is made: the labels
// take their sizes from it then.
engine::Ref<engine::GameObject> SelectionListScript::ensureTemplate() {
    // A root of its own: under the grid it would be walked as a button.
    if (!buttonTemplate)
        buttonTemplate = SelectionButtonScript::makeTemplate(scene(), {}, cellSize);
    return buttonTemplate;
}

void SelectionListScript::layoutGrid() const {
    if (!grid)
        return;
    const int perRow = std::max(columns, 1);
    int i = 0;
    // Walks the grid's children and not buttons(), so a new-racer button placed there gets a cell
    // too.
    for (const auto& child : grid->children()) {
        if (child->destroyRequested() || !child->activeSelf() || child == buttonTemplate)
            continue;
        auto rt = child->getComponent<engine::RectTransform>();
        if (!rt)
            continue;
        const int col = i % perRow;
        const int row = i / perRow;
        rt->setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->setPivot({0.0f, 1.0f});
        rt->setSizeDelta(cellSize);
        // Cells run left to right, then down; y is negative because the anchor is the top edge.
        // With 3 columns, 100 by 40 cells and spacing 10, i = 4 is column 1, row 1, at (110, -50).
        rt->setAnchoredPosition({static_cast<float>(col) * (cellSize.x + spacing.x),
                                 -static_cast<float>(row) * (cellSize.y + spacing.y)});
        ++i;
    }
}

// The layout is redone on each call, so code that adds, moves or removes buttons does not have to
// ask for it.
void SelectionListScript::lateUpdate() {
    if (layoutChildren)
        layoutGrid();
}

}  // namespace game
