/*
 * Feeds synthesized SDL mouse, finger and window events to an Input and checks when the virtual
 * button named by a HoldButton reads as held. The tests send their events through frame(), which
 * hands them to Input and then lets the UI turn them into presses, and held() reads the result
 * back from the same Input. Positions are written in UI units from the bottom left, and mouse()
 * and finger() convert them to what SDL reports.
 */
#include "engine/ui/hold_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/sdl_event.h"

namespace engine::testing {
namespace {

/// Two leg buttons, "R" on the right and "L" on the left of a 1920 by 1080 window, worked by
/// SDL's mouse and finger events as a person's hands produce them.
class HoldButtonTest : public UiTest {
  protected:
    HoldButtonTest() {
        world.services.input = &input;
        input.setWindowSize(1920, 1080);
        ui.setWindowSize({1920.0f, 1080.0f});
        right = button(canvasObject, "R Button", 1600, 100, 200, 200);
        right->gameObject()->addComponent<HoldButton>("R");
        left = button(canvasObject, "L Button", 120, 100, 200, 200);
        left->gameObject()->addComponent<HoldButton>("L");
    }
    // The scene goes after this fixture's input: its buttons must not let go into it.
    ~HoldButtonTest() override { world.services.input = nullptr; }

    /// One frame's events, then the UI's turn, as the game's frame runs them.
    void frame(const std::vector<SDL_Event>& events) {
        // The UI runs after the whole list is delivered, so a motion and a press passed together
        // count as one frame.
        input.beginFrame();
        for (const SDL_Event& e : events)
            input.handleSdlEvent(e);
        input.eventsDelivered();
        ui.processInput(input);
        input.physicsStepDone();
    }

    // SDL_Event is a union, so only the member that belongs to the type is filled. Any type other
    // than motion is taken as a left button event.
    SDL_Event mouse(glm::vec2 at, int type) const {
        SDL_Event e{};
        e.type = static_cast<Uint32>(type);
        const glm::vec2 p = sdl_test::sdlPixel(at, 1080);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(p.x);
            e.motion.y = static_cast<Sint32>(p.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
        }
        return e;
    }

    // SDL gives finger positions as fractions of the window with y downwards: ON_R at (1700, 200)
    // becomes about (0.885, 0.815). The touch device is the same for all, so the id alone tells
    // two fingers apart.
    static SDL_Event finger(SDL_FingerID id, glm::vec2 at, int type) {
        SDL_Event e{};
        e.type = static_cast<Uint32>(type);
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / 1920.0f;
        e.tfinger.y = 1.0f - at.y / 1080.0f;
        return e;
    }

    bool held(const char* leg) const { return input.getVirtualButton(leg); }

    // ON_R and ON_L are the centres of their buttons, which span x 1600 to 1800 and 120 to 320;
    // BETWEEN lies on neither.
    static constexpr glm::vec2 ON_R{1700, 200};
    static constexpr glm::vec2 ON_L{220, 200};
    static constexpr glm::vec2 BETWEEN{960, 200};
    Input input;
    Ref<Button> right;
    Ref<Button> left;
};

TEST_F(HoldButtonTest, TheMouseHoldsALegWhileItStaysDownOnItsButton) {
    frame({mouse(ON_R, SDL_MOUSEMOTION), mouse(ON_R, SDL_MOUSEBUTTONDOWN)});
    EXPECT_TRUE(held("R"));
    EXPECT_FALSE(held("L"));
    frame({});
    EXPECT_TRUE(held("R")) << "held, not clicked";

    frame({mouse(ON_R, SDL_MOUSEBUTTONUP)});
    EXPECT_FALSE(held("R"));

    // Pressed, then dragged off the button: let go, and the button it crosses is not taken.
    frame({mouse(ON_R, SDL_MOUSEBUTTONDOWN)});
    frame({mouse(BETWEEN, SDL_MOUSEMOTION)});
    EXPECT_FALSE(held("R"));
    frame({mouse(ON_L, SDL_MOUSEMOTION)});
    EXPECT_FALSE(held("L"));
    frame({mouse(ON_L, SDL_MOUSEBUTTONUP)});
}

TEST_F(HoldButtonTest, TwoFingersHoldBothLegsAndEachLiftLetsGoOfItsOwn) {
    frame({finger(1, ON_R, SDL_FINGERDOWN), finger(2, ON_L, SDL_FINGERDOWN)});
    EXPECT_TRUE(held("R"));
    EXPECT_TRUE(held("L"));
    frame({finger(2, ON_L, SDL_FINGERUP)});
    EXPECT_TRUE(held("R"));
    EXPECT_FALSE(held("L"));
    frame({finger(1, ON_R, SDL_FINGERUP)});
    EXPECT_FALSE(held("R"));
}

TEST_F(HoldButtonTest, APointerThatLeavesTheWindowLetsGo) {
    frame({mouse(ON_R, SDL_MOUSEMOTION), mouse(ON_R, SDL_MOUSEBUTTONDOWN)});
    ASSERT_TRUE(held("R"));
    // No button-up event comes with it, so leaving the window must itself end the hold.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    frame({leave});
    EXPECT_FALSE(held("R"));
}

TEST_F(HoldButtonTest, ALockedButtonTakesNoPressAndSwitchingOffLetsGo) {
    right->interactable = false;
    frame({mouse(ON_R, SDL_MOUSEMOTION), mouse(ON_R, SDL_MOUSEBUTTONDOWN)});
    EXPECT_FALSE(held("R"));
    // Ends the mouse press before the finger part, so the two do not overlap.
    frame({mouse(ON_R, SDL_MOUSEBUTTONUP)});

    frame({finger(3, ON_L, SDL_FINGERDOWN)});
    ASSERT_TRUE(held("L"));
    // No frame runs before the check, so the release has to happen during the switching off, not
    // in the next UI pass.
    left->gameObject()->setActive(false);
    EXPECT_FALSE(held("L")) << "a screen that goes away lets go of its buttons";
}

}  // namespace
}  // namespace engine::testing
