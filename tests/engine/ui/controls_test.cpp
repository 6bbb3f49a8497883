/*
 * Drives toggles, sliders, dropdowns, input fields and texts on a test canvas, both by clicks at
 * window positions and by direct calls. Listeners record what the controls report, so a test
 * checks the state after a step and also which steps counted as a change. Steps build on the state
 * left by earlier ones and can't be reordered freely. A frame is run before looking at the
 * slider's fill, the placeholder or the removal of a closed list. Positions count from the bottom
 * left, so a larger y is higher up.
 */
#include <string>
#include <vector>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// Has no set-up of its own: its tests build the controls they need, unlike the two fixtures
// further down.
class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ToggleFlipsAndReportsChanges) {
    const Ref<GameObject> o = box(canvasObject, "Toggle", 0, 0, 50, 50);
    o->addComponent<Image>();
    const Ref<Toggle> t = o->addComponent<Toggle>();
    const Ref<GameObject> check = box(o, "Checkmark", 10, 10, 30, 30);
    t->graphic = check->addComponent<Image>();
    std::vector<bool> seen;
    t->onValueChanged.addListener([&](bool on) { seen.push_back(on); });

    clickAt({25, 25});
    EXPECT_TRUE(t->isOn());
    t->setIsOn(true);  // no change, no call
    // This click turns the toggle off and reports it; the silent call after it turns it on again.
    // That is why `seen` ends with false although the toggle is on.
    EXPECT_TRUE(t->click());
    t->setIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(t->graphic->enabled());
    t->interactable = false;
    // A toggle that is not interactable refuses the click and keeps its state.
    EXPECT_FALSE(t->click());
    EXPECT_TRUE(t->isOn());
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
    const Ref<ToggleGroup> group = canvasObject->addComponent<ToggleGroup>();
    std::vector<Ref<Toggle>> toggles;
    for (int i = 0; i < 3; ++i) {
        const Ref<GameObject> o = box(canvasObject, "T" + std::to_string(i), 0, 0, 10, 10);
        toggles.push_back(o->addComponent<Toggle>());
        toggles.back()->setGroup(group);
    }
    int offCalls = 0;
    // Counts only the calls with false, to show that a toggle the group switches off tells its own
    // listeners, once.
    toggles[0]->onValueChanged.addListener([&](bool on) { offCalls += on ? 0 : 1; });
    toggles[0]->setIsOn(true);
    toggles[1]->setIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_EQ(offCalls, 1);
    EXPECT_EQ(group->activeToggles(), std::vector<Ref<Toggle>>{toggles[1]});
    toggles[1]->click();  // the last one on stays on
    EXPECT_TRUE(toggles[1]->isOn());
    // With this set, the same click that had no effect above may leave the group with nothing on.
    group->allowSwitchOff = true;
    toggles[1]->click();
    EXPECT_FALSE(group->anyTogglesOn());
    // A toggle switched off (deactivated) leaves the group.
    toggles[2]->gameObject()->setActive(false);
    // No frame runs in between: the toggle must be out of the group as soon as its object is
    // inactive.
    EXPECT_EQ(group->toggles().size(), 2u);
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsThePointer) {
    const Ref<GameObject> o = box(canvasObject, "Slider", 100, 100, 200, 20);
    o->addComponent<Image>();
    const Ref<Slider> s = o->addComponent<Slider>();
    const Ref<GameObject> fill = box(o, "Fill", 0, 0, 0, 20);
    s->fillRect = fill->getComponent<RectTransform>();
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });

    struct Case {
        float set;
        float expected;
    };
    // -2 is clamped to 0, so the last case sets the value already there and reports nothing: four
    // calls, three entries in `seen`.
    const Case unit[] = {{0.05f, 0.05f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : unit) {
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{0.05f, 1.0f, 0.0f}));  // only changes are reported

    s->setMaxValue(10.0f);
    s->setWholeNumbers(true);
    // Halves go to the even number, 2.5 to 2 and 3.5 to 4, and 12 is still clamped to the maximum
    // of 10.
    const Case whole[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {7.2f, 7.0f}, {12.0f, 10.0f}};
    for (const Case& c : whole) {
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.set;
    }
    s->setMaxValue(5.0f);  // the value follows the range down
    EXPECT_FLOAT_EQ(s->value(), 5.0f);

    // Back to fractions from 0 to 1, so that the value is the pointer's share of the width. The
    // slider spans x 100 to 300, hence (150 - 100) / 200 = 0.25.
    s->setWholeNumbers(false);
    s->setMaxValue(1.0f);
    pointer({150, 110}, true);  // a quarter along
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    pointer({250, 110}, true);  // dragging
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    // The pointer has left the slider, but the drag goes on while the button is held: (400 - 100)
    // / 200 = 1.5, clamped to 1.
    pointer({400, 110}, true);  // past the end
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    // Let go here, so that the press on the disabled slider below is a new one and not the rest of
    // this drag.
    pointer({400, 110}, false);
    world.runFrame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fill->getComponent<RectTransform>()->anchorMax().x, 1.0f);

    s->interactable = false;
    pointer({150, 110}, true);
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

// Nothing hands the label's Text to the dropdown, which has to find it among its children.
class DropdownTest : public UiTest {
  protected:
    DropdownTest() {
        const Ref<GameObject> o = box(canvasObject, "Display Dropdown", 100, 500, 300, 40);
        o->addComponent<Image>();
        dropdown = o->addComponent<Dropdown>();
        const Ref<GameObject> label = box(o, "Label", 0, 0, 300, 40);
        caption = label->addComponent<Text>();
        dropdown->setOptions({"Full screen", "Windowed"});
        // Added after the options are set, so `seen` holds only what the tests themselves bring
        // about.
        dropdown->onValueChanged.addListener([this](int v) { seen.push_back(v); });
    }
    Ref<Dropdown> dropdown;
    Ref<Text> caption;
    std::vector<int> seen;
};

TEST_F(DropdownTest, ValueIndexesTheOptionsOrIsNone) {
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "Full screen");
    dropdown->setValue(dropdown->indexOf("Windowed"));
    EXPECT_EQ(dropdown->selectedText(), "Windowed");
    EXPECT_EQ(caption->text, "Windowed");
    dropdown->setValue(dropdown->indexOf("800x600"));  // no such option
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(dropdown->selectedText(), "");
    // An index past the end is clamped to the last option, 1, whereas an unknown text above leaves
    // the value at -1, meaning none.
    dropdown->setValue(7);
    EXPECT_EQ(dropdown->value(), 1);
    dropdown->setValueWithoutNotify(0);
    // The silent change to 0 is the one missing here.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 1}));
}

TEST_F(DropdownTest, ChoosingFromTheOpenList) {
    clickAt({150, 520});
    ASSERT_TRUE(dropdown->isExpanded());
    const Ref<GameObject> list = canvasObject->findChild("Dropdown List");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 2u);
    EXPECT_EQ(list->child(1)->findChild("Item Label")->getComponent<Text>()->text, "Windowed");
    // The list hangs under the control, one control-height per item.
    expectRect(RectTransform::screenRectOf(*list->child(1)), 100, 420, 300, 40);
    // The control's lower edge is at y 500, so the items cover 460 to 500 and 420 to 460; this
    // hits the middle of the second.
    clickAt({150, 440});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(seen, std::vector<int>{1});

    // A click beside the open list closes it and changes nothing.
    clickAt({150, 520});
    ASSERT_TRUE(dropdown->isExpanded());
    clickAt({1500, 900});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    // The dropdown counts as closed at once, but its list object is looked for only after a frame
    // has run.
    world.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(canvasObject->findChild("Dropdown List"));

    dropdown->interactable = false;
    EXPECT_FALSE(dropdown->click());
    // Choosing by index is refused as well, so code can't get round a disabled dropdown this way.
    EXPECT_FALSE(dropdown->selectOption(0));
    EXPECT_EQ(dropdown->value(), 1);
}

// Two items need 80 below the control and only 30 are left. Above it, whose top is at 70, the
// second item takes 70 to 110 and the first 110 to 150, so reading order stays the same.
TEST_F(DropdownTest, NearTheWindowsBottomTheListOpensUpwards) {
    dropdown->getComponent<RectTransform>()->setAnchoredPosition({100, 30});
    clickAt({150, 50});
    ASSERT_TRUE(dropdown->isExpanded());
    const Ref<GameObject> list = canvasObject->findChild("Dropdown List");
    ASSERT_TRUE(list);
    // Both items above the control, the first on top, all inside the window.
    expectRect(RectTransform::screenRectOf(*list->child(0)), 100, 110, 300, 40);
    expectRect(RectTransform::screenRectOf(*list->child(1)), 100, 70, 300, 40);
    clickAt({150, 130});
    // The value was 0 before, so it is the closed list that shows the click arrived.
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_FALSE(dropdown->isExpanded());
}

// Records the two events apart: `changes` gets the text after each change, `ends` the text with
// which an edit finished.
class InputFieldTest : public UiTest {
  protected:
    InputFieldTest() {
        const Ref<GameObject> o = box(canvasObject, "Name Input", 100, 100, 300, 40);
        o->addComponent<Image>();
        field = o->addComponent<InputField>();
        text = box(o, "Text", 0, 0, 300, 40)->addComponent<Text>();
        placeholder = box(o, "Placeholder", 0, 0, 300, 40)->addComponent<Text>();
        field->onValueChanged.addListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.addListener([this](const std::string& s) { ends.push_back(s); });
    }
    Ref<InputField> field;
    Ref<Text> text;
    Ref<Text> placeholder;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TheTextLivesInTheChildText) {
    field->setText("Bolt");
    EXPECT_EQ(text->text, "Bolt");
    // Writes past the field on purpose: the field must read its child and not a copy of its own.
    text->text = "Flo";
    EXPECT_EQ(field->text(), "Flo");
    world.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(placeholder->enabled());
    field->setText("");
    world.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(placeholder->enabled());
}

TEST_F(InputFieldTest, TypingClickingAndEndingTheEdit) {
    field->characterLimit = 4;
    clickAt({150, 120});
    EXPECT_TRUE(field->isFocused());
    // The line break is dropped and does not submit, which is why `ends` is still empty below.
    EXPECT_TRUE(ui.typeText("飞人\n"));
    EXPECT_TRUE(ui.typeText("abc"));  // cut at four characters
    // The limit counts characters, not bytes: the two Chinese ones take six bytes in UTF-8 but
    // leave room for two more.
    EXPECT_EQ(text->text, "飞人ab");
    EXPECT_TRUE(ui.backspace());
    EXPECT_EQ(text->text, "飞人a");
    EXPECT_EQ(changes, (std::vector<std::string>{"飞人", "飞人ab", "飞人a"}));
    EXPECT_TRUE(ends.empty());

    clickAt({150, 120});  // clicking the field again keeps the edit going
    EXPECT_TRUE(field->isFocused());
    clickAt({1000, 1000});  // a click elsewhere ends it
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"飞人a"});
    // With no field focused, the UI has nowhere to send keys and says so by returning false.
    EXPECT_FALSE(ui.typeText("x"));
    EXPECT_FALSE(ui.submit());

    // Automation types straight into the field and submits.
    EXPECT_TRUE(field->typeText("!"));
    EXPECT_TRUE(field->submit());
    // The added character brings the text to four, just at the limit.
    EXPECT_EQ(ends.back(), "飞人a!");

    field->interactable = false;
    EXPECT_FALSE(field->typeText("x"));
    EXPECT_EQ(field->text(), "飞人a!");
}

TEST_F(InputFieldTest, OnlyOneFieldHasTheKeyboard) {
    const Ref<GameObject> o = box(canvasObject, "Other Input", 100, 300, 300, 40);
    const Ref<InputField> other = o->addComponent<InputField>();  // no text child: keeps its own
    EXPECT_TRUE(field->activate());
    EXPECT_TRUE(other->typeText("x"));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ui.focusedInputField(), other);
    EXPECT_EQ(other->text(), "x");
    // Typing into the other field took the keyboard away, which ended the first edit with its text
    // still empty.
    EXPECT_EQ(ends, std::vector<std::string>{""});
}

// References between parts of the template must lead to the matching parts of the copy. If they
// still led to the template, a copied button would tint the template's icon and a copied toggle
// would join the template's group.
TEST_F(ControlsTest, CopiesFromATemplatePointIntoTheCopy) {
    const Ref<GameObject> templ = box(canvasObject, "Row Template", 0, 0, 200, 40);
    const Ref<Image> templImage = templ->addComponent<Image>();
    const Ref<Button> templButton = templ->addComponent<Button>();
    const Ref<GameObject> icon = box(templ, "Icon", 0, 0, 10, 10);
    templButton->targetGraphic = icon->addComponent<Image>();
    const Ref<ToggleGroup> group = templ->addComponent<ToggleGroup>();
    const Ref<Toggle> toggle = box(templ, "Toggle", 0, 0, 10, 10)->addComponent<Toggle>();
    toggle->setGroup(group);
    const Ref<InputField> templField = templ->addComponent<InputField>();
    // Gives the template the focus, so the test can show that a copy does not inherit it.
    templField->activate();
    templ->setActive(false);
    templImage->color = {1, 0, 0, 1};

    const Ref<GameObject> copy = scene().instantiate(templ, canvasObject);
    copy->setActive(true);
    EXPECT_EQ(copy->getComponent<Image>()->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(copy->getComponent<Button>()->targetGraphic,
              copy->findChild("Icon")->getComponent<Image>());
    const Ref<Toggle> copiedToggle = copy->findChild("Toggle")->getComponent<Toggle>();
    EXPECT_EQ(copiedToggle->group(), copy->getComponent<ToggleGroup>());
    EXPECT_EQ(copy->getComponent<ToggleGroup>()->toggles(), std::vector<Ref<Toggle>>{copiedToggle});
    EXPECT_FALSE(copy->getComponent<InputField>()->isFocused());
    expectRect(RectTransform::screenRectOf(*copy), 0, 0, 200, 40);
}

TEST_F(ControlsTest, TextSizeComesFromTheCanvasMetrics) {
    const Ref<Text> t = box(canvasObject, "Tooltip Text", 0, 0, 10, 10)->addComponent<Text>();
    t->text = "设置者 <b>Bolt</b>";
    t->fontSize = 20;
    EXPECT_EQ(t->plainText(), "设置者 Bolt");
    // Tags take no room. The three Chinese characters are as wide as the font size, the space and
    // the four letters half that: 60 + 50 = 110.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 3 * 20 + 5 * 10);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 20 * TextMetrics::LINE_SPACING);

    struct Monospace : TextMetrics {
        float advance(char32_t, float size, bool) const override { return size; }
        float lineHeight(float size) const override { return 2 * size; }
    } mono;
    ui.setTextMetrics(&mono);
    ui.applyCanvasSettings();
    // Now each of the eight characters is 20 wide, and a line is 2 * 20 high.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 8 * 20);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 40);
    t->supportRichText = false;
    EXPECT_EQ(t->plainText(), "设置者 <b>Bolt</b>");
}

}  // namespace
}  // namespace engine::testing
