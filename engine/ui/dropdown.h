#pragma once

#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A choice among option texts. value is the index of the chosen option, or -1 for none. The
/// caption text (captionText, else the child "Label") shows the chosen option's text.
///
/// A click opens the option list: scene objects made under the root canvas, drawn over the
/// rest of it — a full-window "Blocker" (a click on it closes the list) and a "Dropdown List"
/// below the control with one "Item i" button per option (its child "Item Label" holds the
/// text). Choosing an item sets the value and closes the list.
class Dropdown : public Cloneable<Dropdown, Selectable> {
  public:
    Dropdown() = default;
    /// Copies the settings and options; a copy starts closed.
    Dropdown(const Dropdown& other);

    UiEvent<int> onValueChanged;
    Ref<Text> captionText;

    const std::vector<std::string>& options() const { return options_; }
    /// Replaces the options; the value is brought into range (without a call).
    void setOptions(std::vector<std::string> options);
    void addOptions(const std::vector<std::string>& options);
    void clearOptions();

    int value() const { return value_; }
    /// Kept within [-1, options - 1]; onValueChanged when it changes.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    /// The chosen option's text, "" for none.
    std::string selectedText() const;
    /// Index of the first option with exactly this text, -1 when none.
    int indexOf(std::string_view option) const;

    bool isExpanded() const;
    /// Opens the option list (when active, enabled and interactable); false if it cannot.
    bool show();
    void hide();
    /// Opens or closes the list as a pointer click would; false when nothing happened.
    bool click();
    /// Chooses option `index` as a click on its item would (no list needed); false when not
    /// active and enabled, not interactable, or out of range.
    bool selectOption(int index);

    void handlePointerClick(const PointerEvent&) override { click(); }
    void onDisable() override;
    void lateUpdate() override;
    void remapRefs(const RefRemap& remap) override;

    static constexpr float LIST_ITEM_HEIGHT = 40.0f;  ///< canvas units, when the control has none

  private:
    void set(int v, bool notify);
    Ref<Text> resolvedCaption() const;
    void refreshCaption() const;

    std::vector<std::string> options_;
    int value_ = 0;
    Ref<GameObject> blocker_;
    Ref<GameObject> list_;
};

}  // namespace engine
