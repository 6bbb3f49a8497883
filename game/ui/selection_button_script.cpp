/*
 * Runs one racer's button in a selection list: it fills the labels from the stored record, selects
 * and deselects the racer, and removes it. The selection is held twice, as a flag on the button
 * and as a count plus an ordered ID list on the owning list, and the two must change together. The
 * list has to be set through init before the button is filled or clicked, since naming, limits and
 * deletion depend on it. A change in a ghost list also moves the limit on bots, and one in a
 * player list drives the preview racer.
 */
#include "game/ui/selection_button_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"
#include "engine/text/split.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/race/race_event.h"
#include "game/shell/global_controller.h"
#include "game/ui/delete_dialog_controller.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/setup_manager.h"
#include "game/ui/tooltip_controller.h"

namespace game {

namespace {

constexpr const char* BUTTON_TAG = "Button";
/// The name takes the left two thirds of the button, the time the rest.
constexpr float NAME_SHARE = 2.0f / 3.0f;
constexpr float TEXT_SIZE_SHARE = 0.45f;  ///< font size as a share of the button's height
constexpr glm::vec4 LABEL_COLOUR{0.1f, 0.1f, 0.1f, 1.0f};
/// The delete control: a square a bit smaller than the button's height, in a warning red.
constexpr float DELETE_SHARE = 0.7f;
constexpr float DELETE_GAP = 8.0f;
constexpr glm::vec4 DELETE_COLOUR{0.7f, 0.15f, 0.15f, 1.0f};
constexpr float DELETE_LABEL_SIZE_SHARE = 0.85f;
/// Light on the deep red, well above 4.5:1.
constexpr glm::vec4 DELETE_LABEL_COLOUR{0.97f, 0.97f, 0.97f, 1.0f};

// Hue is a fraction of a full turn, not degrees. Saturation may exceed 1 after scaling.
struct Hsv {
    float h, s, v;
};

Hsv toHsv(glm::vec3 c) {
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    Hsv out{0.0f, maxC == 0.0f ? 0.0f : delta / maxC, maxC};
    // A grey has no hue, and going on would divide by zero; hue 0 stands in for it.
    if (delta == 0.0f)
        return out;
    float h;
    if (maxC == c.r) {
        h = (c.g - c.b) / delta;
    } else if (maxC == c.g) {
        h = 2.0f + (c.b - c.r) / delta;
    } else {
        h = 4.0f + (c.r - c.g) / delta;
    }
    h /= 6.0f;
    // Reds leaning to blue come out negative and wrap round: {1, 0, 0.5} gives -0.5 / 6, about
    // -0.083, which becomes 0.917.
    if (h < 0.0f)
        h += 1.0f;
    out.h = h;
    return out;
}

/// The standard conversion, not clamped: a saturation above 1 gives channels below 0.
glm::vec3 fromHsv(Hsv c) {
    if (c.s == 0.0f)
        return glm::vec3(c.v);
    if (c.v == 0.0f)
        return glm::vec3(0.0f);
    const float h6 = c.h * 6.0f;
    const int sector = static_cast<int>(std::floor(h6));
    const float f = h6 - static_cast<float>(sector);
    const float p = c.v * (1.0f - c.s);
    const float q = c.v * (1.0f - c.s * f);
    const float t = c.v * (1.0f - c.s * (1.0f - f));
    switch (sector) {
        case 0:
        // A tiny negative hue plus 1 can round to exactly 1, which lands in sector 6 with f = 0.
        // It is the same red as sector 0; the default branch would return magenta.
        case 6:
            return {c.v, t, p};
        case 1:
            return {q, c.v, p};
        case 2:
            return {p, c.v, t};
        case 3:
            return {p, q, c.v};
        case 4:
            return {t, p, c.v};
        default:
            return {c.v, p, q};
    }
}

// Anchors at the parent's lower left corner with a central pivot, so `centre` is measured from
// that corner. The font size is cut to a whole number: a height of 50 gives 22.
engine::Ref<engine::Text> makeLabel(engine::Scene& scene, engine::Ref<engine::GameObject> parent,
                                    const char* name, glm::vec2 centre, glm::vec2 size,
                                    engine::TextAnchor alignment) {
    auto obj = scene.createObject(name, parent);
    auto rt = obj->addComponent<engine::RectTransform>();
    rt->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    auto text = obj->addComponent<engine::Text>();
    text->fontSize = static_cast<int>(size.y * TEXT_SIZE_SHARE);
    text->alignment = alignment;
    text->color = LABEL_COLOUR;
    return text;
}

}  // namespace

// Must precede setFromRecord, which asks the list whether this is a ghost button. Without a list
// or grid the parent stays as it is.
void SelectionButtonScript::init(engine::Ref<SelectionListScript> s) {
    list = s;
    if (s && s->grid)
        object().setParent(s->grid, false);
}

// Reports an empty ID and an absent key as separate errors before decoding, so the log tells a
// missing record from one that does not decode.
RecordResult<RacerRecord> SelectionButtonScript::readRacer(const engine::PreferenceStore& prefs,
                                                           std::string_view id) {
    if (id.empty())
        return RecordError{"empty racer ID"};
    if (!prefs.hasKey(id))
        return RecordError{"no racer record stored"};
    return RacerRecord::decode(prefs.getString(id));
}

// On failure the new ID is already set while name and time keep their former values, so a caller
// must heed the false result.
bool SelectionButtonScript::setFromRacer(const std::string& _id, int raceEvent) {
    id = _id;
    const engine::PreferenceStore* prefs = services().prefs;
    auto record =
        prefs ? readRacer(*prefs, _id) : RecordResult<RacerRecord>(RecordError{"no store"});
    if (!record) {
        if (services().log)
            services().log->warn("error loading racer: {}: {}", _id, record.error());
        return false;
    }
    setFromRecord(_id, record.value(), raceEvent);
    return true;
}

void SelectionButtonScript::setFromRecord(const std::string& _id, const RacerRecord& record,
                                          int raceEvent) {
    id = _id;
    racerName = record.racerName;
    // The display name is the second piece of the ID: "a_b_c" gives "b", and an ID without an
    // underscore gives an empty name.
    const auto pieces = engine::split(_id, '_');
    displayName = pieces.size() > 1 ? pieces[1] : std::string();
    setChildText("NameText", racerName);
    // Named after its racer, so a script (or a test) can pick this racer out of the list.
    const bool ghost = list && list->isGhostList();
    object().setName(std::string(ghost ? GHOST_BUTTON_PREFIX : RACER_BUTTON_PREFIX) + racerName);
    // The check also guards the array index. The time is kept as text and read back by timeValue,
    // where -1 means no time.
    time = isRaceEvent(raceEvent) ? engine::formatFloat(record.personalBests[raceEvent])
                                  : std::string(NO_TIME);
    const float value = timeValue();
    setChildText("TimeText", value == -1.0f ? std::string(NO_TIME_TEXT) : engine::fixed(value, 3));
}

float SelectionButtonScript::timeValue() const {
    return engine::parseFloat(time).value_or(-1.0f);
}

void SelectionButtonScript::setChildText(std::string_view child, std::string_view text) const {
    const auto obj = object().findDescendant(child);
    if (!obj)
        return;
    if (auto label = obj->getComponent<engine::Text>())
        label->text = std::string(text);
}

// Flips only when the state differs. The list's limits can still refuse the change, so `selected`
// may not equal `setting` afterwards.
void SelectionButtonScript::toggle(bool setting) {
    if (setting != selected)
        toggle();
}

void SelectionButtonScript::toggle() {
    SelectionListScript* l = list.get();
    if (l == nullptr)
        return;
    if (selected) {
        // At the minimum the click is ignored: with minSelectable 1, the only selected button
        // cannot be switched off.
        if (l->numSelected > l->minSelectable) {
            setColor(UNSELECTED);
            --l->numSelected;
            auto& ids = l->selectedButtonIDs;
            if (auto at = std::find(ids.begin(), ids.end(), id); at != ids.end())
                ids.erase(at);
            selected = false;
        }
    } else {
        bool select = false;
        if (l->numSelected < l->maxSelectable) {
            // A second button of the same racer is not selected beside the first.
            const auto same = l->getButtonScript(id);
            select = !(same && same->selected);
        } else if (l->replaceLastSelection) {
            if (!l->selectedButtonIDs.empty()) {
                // The lowered minimum lets the most recent selection go.
                --l->minSelectable;
                // IDs are appended as they are selected, so the back is the newest. With minimum
                // and maximum both 1, the minimum drops to 0, the nested toggle brings the count
                // from 1 to 0, and this button then raises it to 1 again.
                const auto last = l->getButtonScript(l->selectedButtonIDs.back());
                if (last && last->selected)
                    last->toggle();
                ++l->minSelectable;
            }
            select = true;
        }
        if (select) {
            setColor(SELECTED);
            ++l->numSelected;
            l->selectedButtonIDs.push_back(id);
            if (l->isPlayerList())
                l->setPreviewRacer(id);
            selected = true;
        }
    }
    if (l->isGhostList()) {
        if (auto setup = l->setupManager()) {
            // Chosen ghosts take lanes from bots. If botCount ends up one above the new maximum,
            // the increment is -1, which goes through the setup manager instead of writing the
            // count here.
            setup->botCount_max = SetupManager::MAX_BOTS - l->numSelected;
            if (setup->botCount_max < setup->botCount) {
                setup->incrementBotCount(setup->botCount_max - setup->botCount);
            }
        }
    }
    // The game has no preview animation to hide it, so the preview racer shows itself only
    // while a player racer is chosen.
    if (l->isPlayerList() && l->previewRacer)
        l->previewRacer->setActive(l->numSelected > 0);
}

void SelectionButtonScript::showTooltip() {
    if (!list || !list->ttc)
        return;
    list->ttc->show(TOOLTIP_SECONDS);
    list->ttc->setText(std::string(MADE_BY) + displayName);
}

void SelectionButtonScript::hideTooltip() {
    if (list && list->ttc)
        list->ttc->hide();
}

void SelectionButtonScript::showDeleteDialog() {
    SelectionListScript* l = list.get();
    if (l == nullptr)
        return;
    const auto dialog = l->ddc;
    if (!dialog) {
        removeThisButtonAndForgetAssociatedRacer();
        return;
    }
    if (l->buttonIDs.size() <= 1)
        return;  // the last racer of a list stays
    // Both lists are marked by racer ID before the dialog opens, because confirming acts on these
    // marks and they may still hold an earlier choice.
    if (dialog->list1)
        dialog->list1->buttonToDelete = dialog->list1->getButtonScript(id);
    if (dialog->list2)
        dialog->list2->buttonToDelete = dialog->list2->getButtonScript(id);
    dialog->show();
}

void SelectionButtonScript::removeThisButtonAndForgetAssociatedRacer() {
    SelectionListScript* l = list.get();
    if (l == nullptr)
        return;
    // Deselects directly instead of through toggle, which would refuse at the minimum and leave
    // the count including a button that is gone.
    if (selected) {
        --l->numSelected;
        auto& ids = l->selectedButtonIDs;
        if (auto at = std::find(ids.begin(), ids.end(), id); at != ids.end())
            ids.erase(at);
        selected = false;
    }
    const std::string racer = id;  // the button goes, the ID is still needed
    if (l->gc)
        l->gc->forgetRacer(racer, l->sourceMemory, false);
    l->forgetStoredRacer(racer);
    // The button may not outlive this call, so the code below uses only `l` and none of the
    // button's own fields.
    l->removeButton(racer);
    // A ghost let go frees a lane for a bot.
    if (l->isGhostList()) {
        if (auto setup = l->setupManager())
            setup->botCount_max = SetupManager::MAX_BOTS - l->numSelected;
    }
}

// Greys stay grey, as their saturation is 0, and alpha is forced to 1. Leaving the result
// unclamped makes the step reversible: saturation 0.8 doubled is 1.6, and halving it returns 0.8.
glm::vec4 SelectionButtonScript::scaleSaturation(glm::vec4 c, float factor) {
    Hsv hsv = toHsv(glm::vec3(c));
    hsv.s *= factor;
    return glm::vec4(fromHsv(hsv), 1.0f);
}

// Multiplies the current colour instead of setting a fixed one, so calls must alternate between
// selecting and unselecting; two in a row for the same state would compound. Anything but SELECTED
// counts as unselecting.
void SelectionButtonScript::setColor(std::string_view state) {
    auto image = getComponent<engine::Image>();
    if (!image)
        return;
    const float factor =
        state == SELECTED ? SELECTED_SATURATION_FACTOR : 1.0f / SELECTED_SATURATION_FACTOR;
    image->color = scaleSaturation(image->color, factor);
}

// Builds the button with its labels and delete control. The label names must match those
// setFromRecord looks up, since a name not found is skipped silently. For a size of 300 by 40, the
// name is 200 wide, the time 100, and the delete square has a side of 28 and starts at x = 308.
engine::Ref<engine::GameObject> SelectionButtonScript::makeTemplate(
    engine::Scene& scene, engine::Ref<engine::GameObject> parent, glm::vec2 size) {
    auto obj = scene.createObject("Racer Button", parent);
    obj->setTag(BUTTON_TAG);
    auto rt = obj->addComponent<engine::RectTransform>();
    rt->setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rt->setPivot({0.0f, 1.0f});
    rt->setSizeDelta(size);
    obj->addComponent<engine::Image>();
    obj->addComponent<engine::Button>();
    obj->addComponent<SelectionButtonScript>();
    const glm::vec2 nameSize{size.x * NAME_SHARE, size.y};
    const glm::vec2 timeSize{size.x - nameSize.x, size.y};
    makeLabel(scene, obj, "NameText", {nameSize.x * 0.5f, size.y * 0.5f}, nameSize,
              engine::TextAnchor::MiddleLeft);
    makeLabel(scene, obj, "TimeText", {nameSize.x + timeSize.x * 0.5f, size.y * 0.5f}, timeSize,
              engine::TextAnchor::MiddleRight);
    obj->addComponent<engine::PointerEvents>();

    // The delete control sits just outside the button's right edge, so it never covers the time.
    const float side = size.y * DELETE_SHARE;
    auto del = scene.createObject(std::string(DELETE_BUTTON), obj);
    del->setTag(BUTTON_TAG);
    auto delRect = del->addComponent<engine::RectTransform>();
    delRect->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    delRect->setPivot({0.0f, 0.5f});
    delRect->setSizeDelta({side, side});
    delRect->setAnchoredPosition({size.x + DELETE_GAP, size.y * 0.5f});
    del->addComponent<engine::Image>()->color = DELETE_COLOUR;
    del->addComponent<engine::Button>();
    auto cross = makeLabel(scene, del, "Text", {side * 0.5f, side * 0.5f}, {side, side},
                           engine::TextAnchor::MiddleCenter);
    // Big and bold: a thin cross at the label size is all anti-aliased grey on small windows.
    cross->text = "<b>×</b>";
    cross->fontSize = static_cast<int>(side * DELETE_LABEL_SIZE_SHARE);
    cross->color = DELETE_LABEL_COLOUR;
    // Handed back inactive, so the template itself does not show; whoever uses it has to activate
    // the result.
    obj->setActive(false);
    return obj;
}

}  // namespace game
