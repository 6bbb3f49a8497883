#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A one-line text entry. Its text is the text of its child "Text" (or of textComponent when
/// set), so whoever reads that child reads what was typed. A click focuses it; typed text goes
/// to the focused field; submitting, or a press anywhere else, ends the edit (onEndEdit).
/// The optional placeholder (else the child "Placeholder") shows only while the text is empty.
/// Characters are counted as code points: a Chinese character is one.
class InputField : public Cloneable<InputField, Selectable> {
  public:
    InputField() = default;
    /// Copies the settings and listeners; a copy starts unfocused.
    InputField(const InputField& other);

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    /// Most characters the text may hold; 0 for no limit.
    int characterLimit = 0;

    /// The current text.
    std::string text() const;
    /// Replaces the text (cut to characterLimit); onValueChanged when it changes.
    void setText(std::string_view text);
    void setTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    /// Takes the keyboard (other fields in the scene lose it); false when not active and
    /// enabled or not interactable.
    bool activate();
    /// Gives the keyboard up; onEndEdit when it was focused.
    void deactivate();

    /// Types `utf8` at the end as the keyboard would: focuses the field, drops line breaks and
    /// other control characters, stops at characterLimit; onValueChanged once when anything
    /// changed. False (nothing typed) when the field cannot be activated.
    bool typeText(std::string_view utf8);
    /// Deletes the last character of a focused field; false when not focused.
    bool backspace();
    /// Ends the edit as the Return key does; false when not focused.
    bool submit();

    void handlePointerClick(const PointerEvent&) override { activate(); }
    void onDisable() override;
    void lateUpdate() override;
    void remapRefs(const RefRemap& remap) override;

  private:
    Ref<Text> resolvedText() const;
    Ref<Graphic> resolvedPlaceholder() const;
    std::string limited(std::string_view text) const;
    void store(std::string value, bool notify);

    bool focused_ = false;
    // Holds the text when the field has no text child, so nothing typed is lost.
    std::string ownText_;
};

}  // namespace engine
