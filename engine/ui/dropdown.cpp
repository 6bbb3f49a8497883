/*
 * Keeps a chosen index into a list of texts, mirrors its text in a caption, and builds the popup
 * list on demand. Changes of value go through set(), which clamps, updates the caption and then
 * notifies. show() makes the blocker and the list under the root canvas, and their buttons call
 * back into hide() and selectOption(); hide() drops both objects, so each opening builds new rows
 * from the current options.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

const glm::vec4 LIST_COLOR{1.0f};
/// The chosen option stands out in a warm tint; dark text reads on both.
const glm::vec4 CHOSEN_ITEM_COLOR{1.0f, 0.91f, 0.66f, 1.0f};
const glm::vec4 ITEM_TEXT_COLOR{0.06f, 0.08f, 0.09f, 1.0f};
constexpr float ITEM_TEXT_INSET = 20.0f;  // canvas units, both sides together

Ref<RectTransform> stretched(GameObject& o) {
    Ref<RectTransform> rt = o.addComponent<RectTransform>();
    rt->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt->setSizeDelta({0.0f, 0.0f});
    return rt;
}

}  // namespace

// blocker_ and list_ are left out on purpose: a copy holding them would destroy its source's open
// list in hide(). A new setting has to be added here to be copied.
Dropdown::Dropdown(const Dropdown& other)
    : Cloneable<Dropdown, Selectable>(other),
      onValueChanged(other.onValueChanged),
      captionText(other.captionText),
      options_(other.options_),
      value_(other.value_) {}

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    set(value_, false);
    // set() returns early when the index is unchanged, yet the text at that index may be new. With
    // value 4, three new options give 2, and an empty list gives -1.
    refreshCaption();
}

void Dropdown::addOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    // The value starts at 0 even with no options, so the first ones added can give the caption its
    // text.
    refreshCaption();
}

void Dropdown::clearOptions() {
    setOptions({});
}

void Dropdown::set(int v, bool notify) {
    // The size is cast to int before the subtraction; unsigned, an empty list would wrap round
    // instead of giving -1.
    const int next = std::clamp(v, -1, static_cast<int>(options_.size()) - 1);
    if (next == value_) {
        return;
    }
    value_ = next;
    refreshCaption();
    if (notify) {
        // Called last, so listeners already see the new value and caption.
        onValueChanged.invoke(value_);
    }
}

void Dropdown::setValue(int v) {
    set(v, true);
}

void Dropdown::setValueWithoutNotify(int v) {
    set(v, false);
}

std::string Dropdown::selectedText() const {
    if (value_ < 0 || value_ >= static_cast<int>(options_.size())) {
        return "";
    }
    return options_[static_cast<std::size_t>(value_)];
}

int Dropdown::indexOf(std::string_view option) const {
    const auto it = std::find(options_.begin(), options_.end(), option);
    return it == options_.end() ? -1 : static_cast<int>(it - options_.begin());
}

Ref<Text> Dropdown::resolvedCaption() const {
    if (!captionText.isNull()) {
        return captionText;
    }
    const Ref<GameObject> label = object().findChild("Label");
    return label ? label->getComponent<Text>() : Ref<Text>();
}

void Dropdown::refreshCaption() const {
    const Ref<Text> caption = resolvedCaption();
    if (caption && caption->text != selectedText()) {
        caption->text = selectedText();
    }
}

bool Dropdown::isExpanded() const {
    // A list whose destruction has been requested counts as closed, even while the reference still
    // holds.
    return list_ && !list_->destroyRequested();
}

bool Dropdown::show() {
    if (!canActivate()) {
        return false;
    }
    if (isExpanded()) {
        return true;
    }
    const Ref<Canvas> root = Canvas::rootCanvasOf(object());
    if (!root) {
        return false;
    }
    Scene& s = scene();
    // The listeners below hold this reference and test it, as the popup is not under the dropdown
    // and may outlast it.
    const Ref<Dropdown> self = selfRef<Dropdown>();
    const float scale = root->scaleFactor();
    const Rect own = RectTransform::screenRectOf(object());
    // Screen rectangles are in pixels and sizes in canvas units: a control 80 pixels high at scale
    // 2 gives rows of 40.
    const float itemHeight = own.height > 0.0f ? own.height / scale : LIST_ITEM_HEIGHT;
    const int fontSize = resolvedCaption() ? resolvedCaption()->fontSize : Text().fontSize;

    // Made before the list so that the list, a later sibling, is drawn over it and hit first.
    blocker_ = s.createObject("Blocker", root->gameObject());
    stretched(*blocker_);
    // Fully transparent, but still a graphic that a click can land on.
    blocker_->addComponent<Image>()->color = glm::vec4(0.0f);
    blocker_->addComponent<Button>()->onClick.addListener([self] {
        if (self) {
            self->hide();
        }
    });

    list_ = s.createObject("Dropdown List", root->gameObject());
    const Ref<RectTransform> listRect = list_->addComponent<RectTransform>();
    listRect->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    const float listHeight = itemHeight * static_cast<float>(options_.size());
    listRect->setSizeDelta({own.width / scale, listHeight});
    // Below the control, or above it where the window ends first.
    if (own.y - listHeight * scale >= 0.0f) {
        // The pivot is the point that setScreenPosition() places, here the list's top left corner
        // on the control's bottom left. At scale 1, five rows of 40 under a control at y 300 end
        // at 100 and fit; from y 150 they would end at -50, so the list opens upwards.
        listRect->setPivot({0.0f, 1.0f});
        listRect->setScreenPosition({own.x, own.y});
    } else {
        listRect->setPivot({0.0f, 0.0f});
        listRect->setScreenPosition({own.x, own.y + own.height});
    }
    list_->addComponent<Image>()->color = LIST_COLOR;

    for (std::size_t i = 0; i < options_.size(); ++i) {
        const int index = static_cast<int>(i);
        const Ref<GameObject> item = s.createObject("Item " + std::to_string(i), list_);
        const Ref<RectTransform> itemRect = item->addComponent<RectTransform>();
        itemRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        itemRect->setPivot({0.5f, 1.0f});
        itemRect->setSizeDelta({0.0f, itemHeight});
        // Rows hang from the list's top edge: with a height of 40, row 2 sits at -80.
        itemRect->setAnchoredPosition({0.0f, -itemHeight * static_cast<float>(i)});
        item->addComponent<Image>()->color = index == value_ ? CHOSEN_ITEM_COLOR : LIST_COLOR;
        item->addComponent<Button>()->onClick.addListener([self, index] {
            if (self) {
                self->selectOption(index);
            }
        });
        const Ref<GameObject> label = s.createObject("Item Label", item);
        // On stretched anchors the size is relative to the parent, so a negative width makes the
        // label narrower than its row.
        stretched(*label)->setSizeDelta({-ITEM_TEXT_INSET, 0.0f});
        const Ref<Text> text = label->addComponent<Text>();
        text->text = options_[i];
        text->fontSize = fontSize;
        text->color = ITEM_TEXT_COLOR;
        text->alignment = TextAnchor::MiddleLeft;
    }
    return true;
}

void Dropdown::hide() {
    // Does nothing for a part that is already null, so hiding a closed dropdown is harmless.
    for (Ref<GameObject>* part : {&list_, &blocker_}) {
        if (*part) {
            (*part)->setActive(false);  // out of the way of this frame's pointer at once
            scene().destroy(*part);
        }
        *part = {};
    }
}

bool Dropdown::click() {
    if (!canActivate()) {
        return false;
    }
    if (isExpanded()) {
        hide();
        return true;
    }
    return show();
}

bool Dropdown::selectOption(int index) {
    if (!canActivate() || index < 0 || index >= static_cast<int>(options_.size())) {
        return false;
    }
    // Listeners run while the list is still open. Choosing the current value again notifies nobody
    // but still closes the list and returns true.
    setValue(index);
    hide();
    return true;
}

void Dropdown::onDisable() {
    Selectable::onDisable();
    // The list hangs under the root canvas, so disabling the dropdown would not take it away by
    // itself.
    hide();
}

void Dropdown::lateUpdate() {
    Selectable::lateUpdate();
    // captionText and the caption's own text can be changed from outside without a call here, so
    // the caption is brought back in line each time.
    refreshCaption();
}

void Dropdown::remapRefs(const RefRemap& remap) {
    Selectable::remapRefs(remap);
    // Lets a clone's caption reference follow the cloned objects; the popup references need no
    // remapping, as a copy starts without them.
    remap.remap(captionText);
}

}  // namespace engine
