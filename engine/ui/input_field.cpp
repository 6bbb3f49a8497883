/*
 * Edits a single string that lives in a Text component if one is found, else in ownText_. Typing,
 * deleting and setting all end in store(), which applies the limit, skips unchanged text, writes
 * and then notifies. Focus is the flag focused_; activate() takes it from the other fields of the
 * scene first, so their onEndEdit runs before this field is focused.
 */
#include "engine/ui/input_field.h"

#include "engine/core/scene.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// Keeps what a one-line field can show: everything but control characters.
std::string printable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Bytes from 0x80 up must pass, since they make up multi-byte UTF-8 characters; as signed char
    // they could be negative and fail the first test.
    for (unsigned char c : utf8) {
        if (c >= 0x20 && c != 0x7f) {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

InputField::InputField(const InputField& other)
    : Cloneable<InputField, Selectable>(other),
      onValueChanged(other.onValueChanged),
      onEndEdit(other.onEndEdit),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      characterLimit(other.characterLimit),
      ownText_(other.ownText_) {}

Ref<Text> InputField::resolvedText() const {
    if (!textComponent.isNull()) {
        return textComponent;
    }
    const Ref<GameObject> child = object().findChild("Text");
    return child ? child->getComponent<Text>() : Ref<Text>();
}

Ref<Graphic> InputField::resolvedPlaceholder() const {
    if (!placeholder.isNull()) {
        return placeholder;
    }
    const Ref<GameObject> child = object().findChild("Placeholder");
    return child ? child->getComponent<Graphic>() : Ref<Graphic>();
}

std::string InputField::text() const {
    const Ref<Text> t = resolvedText();
    return t ? t->text : ownText_;
}

std::string InputField::limited(std::string_view text) const {
    if (characterLimit <= 0) {
        return std::string(text);
    }
    return std::string(Utf8::prefix(text, static_cast<std::size_t>(characterLimit)));
}

void InputField::store(std::string value, bool notify) {
    // Cut before comparing, so typing into a full field is no change: with limit 3, "abc" plus "d"
    // is cut back to "abc" and no listener is called.
    value = limited(value);
    if (value == text()) {
        return;
    }
    if (const Ref<Text> t = resolvedText()) {
        t->text = value;
    } else {
        ownText_ = value;
    }
    if (notify) {
        onValueChanged.invoke(value);
    }
}

void InputField::setText(std::string_view text) {
    store(std::string(text), true);
}

void InputField::setTextWithoutNotify(std::string_view text) {
    store(std::string(text), false);
}

bool InputField::activate() {
    if (!canActivate()) {
        return false;
    }
    if (focused_) {
        return true;
    }
    for (const Ref<InputField>& other : scene().findComponents<InputField>()) {
        if (other->isFocused() && other.get() != this) {
            other->deactivate();
        }
    }
    focused_ = true;
    return true;
}

void InputField::deactivate() {
    if (!focused_) {
        return;
    }
    // Cleared before the listeners run, so one that calls deactivate() or submit() returns at once
    // instead of ending the edit twice.
    focused_ = false;
    onEndEdit.invoke(text());
}

bool InputField::typeText(std::string_view utf8) {
    if (!activate()) {
        return false;
    }
    // Appended and stored in one go, so a whole pasted string causes one onValueChanged at most.
    store(text() + printable(utf8), true);
    return true;
}

bool InputField::backspace() {
    if (!focused_) {
        return false;
    }
    store(std::string(Utf8::dropLast(text())), true);
    // True means the field was focused, not that a character was removed.
    return true;
}

bool InputField::submit() {
    if (!focused_) {
        return false;
    }
    deactivate();
    return true;
}

void InputField::onDisable() {
    Selectable::onDisable();
    focused_ = false;  // no edit to end on an object that is going away or hidden
}

void InputField::lateUpdate() {
    Selectable::lateUpdate();
    if (const Ref<Graphic> p = resolvedPlaceholder()) {
        const bool show = text().empty();
        // Compared first so that setEnabled is called only when the visibility really changes, not
        // each frame.
        if (p->enabled() != show) {
            p->setEnabled(show);
        }
    }
}

void InputField::remapRefs(const RefRemap& remap) {
    Selectable::remapRefs(remap);
    remap.remap(textComponent);
    remap.remap(placeholder);
}

}  // namespace engine
