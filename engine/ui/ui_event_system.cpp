/*
 * Turns each frame's pointers, typed text and gamepad input into calls on UI components. For each
 * pointer a Track remembers position, held state, press target and hover chain between frames;
 * process() compares it with the new state and derives leave, enter, down, drag, up and click from
 * the difference. Hit testing feeds the hover chain, and presses and clicks then pick their target
 * from that chain, so hover has to be updated first. Gamepad focus is separate state, dropped when
 * a pointer moves or its button changes, and it reuses the same hit test to decide which controls
 * can be reached. Handlers may call back into the system, so state is copied or looked up again
 * around the calls.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

bool live(const Ref<GameObject>& o) {
    return o && o->activeInHierarchy() && !o->destroyRequested();
}

// Calls fn on every active, enabled pointer handler of `object`. Walks by index so a handler
// may add components meanwhile.
template <class F>
void dispatch(const Ref<GameObject>& object, F&& fn) {
    // live() is asked again on each turn: when one handler deactivates or destroys the object, its
    // remaining handlers are not called. A null object ends the loop at once, so callers may pass
    // an empty press target.
    for (std::size_t i = 0; live(object) && i < object->componentCount(); ++i) {
        Component& c = object->componentAt(i);
        if (auto* handler = dynamic_cast<PointerHandler*>(&c); handler && c.isActiveAndEnabled()) {
            fn(*handler);
        }
    }
}

// Uses the same test as dispatch(), so an object picked as a target has a handler to call. An
// object whose handlers are all disabled is passed over, and the press goes on to its ancestors.
bool hasHandler(const GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component& c = object.componentAt(i);
        if (dynamic_cast<const PointerHandler*>(&c) != nullptr && c.isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// The object a press or click on `chain` goes to: the first with a handler.
Ref<GameObject> handlerIn(const std::vector<Ref<GameObject>>& chain) {
    for (const Ref<GameObject>& o : chain) {
        if (live(o) && hasHandler(*o)) {
            return o;
        }
    }
    return {};
}

template <class T>
bool contains(const std::vector<Ref<T>>& chain, const Ref<T>& o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
}

// `memo` keeps the layout of the parents the graphics of one hit test share.
bool takesHit(const Graphic& g, glm::vec2 position, RectTransform::LayoutMemo& memo) {
    // The plain flag comes first, so no layout is worked out for graphics that never take hits.
    return g.raycastTarget && RectTransform::screenRectOf(g.object(), memo).contains(position) &&
           CanvasGroup::receivesPointerAt(g.object());
}

std::vector<Ref<GameObject>> chainFrom(const Ref<GameObject>& hit) {
    std::vector<Ref<GameObject>> chain;
    for (Ref<GameObject> o = hit; o; o = o->parent()) {
        chain.push_back(o);
    }
    return chain;
}

// The top-most graphic under `position` that takes the hit: top layer first, within a layer
// the last drawn first.
Ref<GameObject> hitInLayers(const std::vector<Ref<Canvas>>& layers, glm::vec2 position) {
    // The memo lasts for one hit test only; handlers may move things before the next one, and kept
    // rectangles would then be out of date.
    RectTransform::LayoutMemo memo;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (!*layer) {
            continue;
        }
        const Ref<Graphic> hit = (*layer)->lastDrawnWhere(
            [position, &memo](const Graphic& g) { return takesHit(g, position, memo); });
        if (hit) {
            return hit->gameObject();
        }
    }
    return {};
}

}  // namespace

void UiEventSystem::applyCanvasSettings() {
    applyCanvasSettings(allCanvases());
}

const std::vector<Ref<Canvas>>& UiEventSystem::allCanvases() {
    // canvasesVersion_ starts empty and so differs from any version, which makes the first call
    // fill the list. The returned reference shows the new contents after a later refill, so
    // process() takes a copy before handlers run.
    if (canvasesVersion_ != scene_.componentSetVersion()) {
        canvases_ = scene_.findComponents<Canvas>(true);
        canvasesVersion_ = scene_.componentSetVersion();
    }
    return canvases_;
}

void UiEventSystem::applyCanvasSettings(const std::vector<Ref<Canvas>>& canvases) {
    if (!windowSize_ && !hasTextMetrics_) {
        return;
    }
    for (const Ref<Canvas>& c : canvases) {
        if (!c || !c->isRootCanvas()) {
            continue;
        }
        if (windowSize_ && c->windowSize() != *windowSize_) {
            c->setWindowSize(*windowSize_);
        }
        if (hasTextMetrics_) {
            c->setTextMetrics(textMetrics_);
        }
    }
}

Ref<GameObject> UiEventSystem::raycast(glm::vec2 position) const {
    // Being const, this searches the scene itself instead of refreshing the cached canvas list.
    return hitInLayers(Canvas::layersInDrawOrder(scene_.findComponents<Canvas>()), position);
}

void UiEventSystem::processInput(const Input& input) {
    framePointers_.clear();
    if (input.hasPointer()) {
        framePointers_.push_back({input.pointerPosition(), input.pointerHeld(), 0});
    }
    for (const Touch& touch : input.touches()) {
        // An ended touch is still listed, but as not held, so update() releases it at its final
        // position. Once it is missing from a later frame, lift() has only the leave events left
        // to send. Ids must differ between pointers because tracks are found by id alone.
        framePointers_.push_back(
            {touch.position, touch.phase != TouchPhase::Ended, touch.pointerId});
    }
    // Pointers go before the keyboard, so a press outside the focused field deactivates it before
    // this frame's text is handed out.
    process(framePointers_);
    if (!input.textTyped().empty()) {
        typeText(input.textTyped());
    }
    if (input.getKeyDown(key::BACKSPACE)) {
        backspace();
    }
    if (input.getKeyDown(key::RETURN)) {
        submit();
    }
    // Moving comes before A, so a direction and A in the same frame click the newly focused
    // control.
    navigate(input.navigationThisFrame());
    if (input.getKeyDown(key::CONTROLLER_BUTTON_0 + Input::CONTROLLER_A)) {
        activateFocused();
    }
    if (input.getKeyDown(key::CONTROLLER_BUTTON_0 + Input::CONTROLLER_B)) {
        back();
    }
}

void UiEventSystem::process(const PointerState& pointer) {
    // With a list of one, a tracked pointer with any other id counts as missing and is lifted.
    process(std::span(&pointer, 1));
}

void UiEventSystem::process(std::span<const PointerState> pointers) {
    // One list of the canvases serves the whole frame.
    const std::vector<Ref<Canvas>> canvases = allCanvases();
    applyCanvasSettings(canvases);
    const std::vector<Ref<Canvas>> layers = Canvas::layersInDrawOrder(canvases);
    for (std::size_t i = 0; i < tracks_.size();) {
        const int id = tracks_[i].id;
        const bool present = std::any_of(pointers.begin(), pointers.end(),
                                         [id](const PointerState& p) { return p.id == id; });
        if (present) {
            ++i;
            continue;
        }
        // Copied out and erased before any handler runs, so a handler asking for this pointer's
        // hovered or pressed object gets null. The index stays put because the next track has
        // moved into this slot.
        Track lifted = tracks_[i];
        tracks_.erase(tracks_.begin() + static_cast<std::ptrdiff_t>(i));
        lift(lifted);
    }
    for (const PointerState& state : pointers) {
        auto it = std::find_if(tracks_.begin(), tracks_.end(),
                               [&](const Track& t) { return t.id == state.id; });
        if (it == tracks_.end()) {
            Track fresh;
            fresh.id = state.id;
            // Starting at the current position means that a pointer that merely appears does not
            // count as moved and leaves the gamepad focus alone.
            fresh.position = state.position;
            tracks_.push_back(std::move(fresh));
            it = tracks_.end() - 1;
        }
        // Work on a copy: handlers may call back into the event system.
        Track track = *it;
        update(track, state, layers);
        // Handlers may have changed tracks_, which can invalidate the earlier iterator, so the
        // track is looked up again; if it is gone, the result is dropped. Until this write-back,
        // hoveredObject() and pressedObject() answer from the stored, older track.
        const auto again = std::find_if(tracks_.begin(), tracks_.end(),
                                        [&](const Track& t) { return t.id == state.id; });
        if (again != tracks_.end()) {
            *again = std::move(track);
        }
    }
}

PointerEvent UiEventSystem::eventOf(const Track& track) const {
    return {track.id, track.position, track.held ? track.pressPosition : track.position};
}

void UiEventSystem::update(Track& track, const PointerState& state,
                           const std::vector<Ref<Canvas>>& layers) {
    // A person who takes the mouse or a finger leaves the gamepad's focus behind.
    if (state.position != track.position || state.primaryHeld != track.held) {
        setFocus({});
    }
    track.position = state.position;
    hover(track, chainFrom(hitInLayers(layers, state.position)));
    // track.held still has the previous frame's value here, and the pair of flags picks the event.
    // Drag starts the frame after the press, is sent even if the pointer stood still, and keeps
    // going to the press target after the pointer has left it.
    if (state.primaryHeld && !track.held) {
        press(track);
    } else if (state.primaryHeld && track.held) {
        const PointerEvent e = eventOf(track);
        dispatch(track.pressTarget, [&](PointerHandler& h) { h.handlePointerDrag(e); });
    } else if (!state.primaryHeld && track.held) {
        release(track);
    }
}

void UiEventSystem::hover(Track& track, std::vector<Ref<GameObject>> chain) {
    std::erase_if(track.hoverChain, [](const Ref<GameObject>& o) { return !live(o); });
    const PointerEvent e = eventOf(track);
    // Only the difference between the chains gets events. Going from label, button, canvas to
    // icon, button, canvas sends leave to the label and enter to the icon. The old chain must stay
    // in place until both loops are done, since the second compares against it.
    for (const Ref<GameObject>& o : std::vector<Ref<GameObject>>(track.hoverChain)) {
        if (!contains(chain, o)) {
            dispatch(o, [&](PointerHandler& h) { h.handlePointerExit(e); });
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!contains(track.hoverChain, *it)) {
            dispatch(*it, [&](PointerHandler& h) { h.handlePointerEnter(e); });
        }
    }
    track.hoverChain = std::move(chain);
}

void UiEventSystem::press(Track& track) {
    track.held = true;
    track.pressPosition = track.position;
    track.pressTarget = handlerIn(track.hoverChain);
    // A press anywhere but on the focused field ends its edit.
    if (const Ref<InputField> focused = focusedInputField();
        focused && !(focused->gameObject() == track.pressTarget)) {
        // The old field's edit ends before the new target gets handlePointerDown. A press that
        // finds no handler has a null target and ends the edit too.
        focused->deactivate();
    }
    const PointerEvent e = eventOf(track);
    dispatch(track.pressTarget, [&](PointerHandler& h) { h.handlePointerDown(e); });
}

void UiEventSystem::release(Track& track) {
    // Built while the track is still held, so that up and click carry the real press position;
    // afterwards eventOf() would give the current position instead.
    const PointerEvent e = eventOf(track);
    const Ref<GameObject> target = track.pressTarget;
    track.held = false;
    track.pressTarget = {};
    dispatch(target, [&](PointerHandler& h) { h.handlePointerUp(e); });
    // Evaluated after the up handlers, so one that disables the target prevents the click. The
    // null check matters because two empty targets would compare equal.
    if (target && handlerIn(track.hoverChain) == target) {
        dispatch(target, [&](PointerHandler& h) { h.handlePointerClick(e); });
    }
}

void UiEventSystem::lift(Track& track) {
    if (track.held) {
        release(track);
    }
    // Comes after release(), which needs the last hover chain to decide on a click.
    hover(track, {});
}

const UiEventSystem::Track* UiEventSystem::find(int pointerId) const {
    const auto it = std::find_if(tracks_.begin(), tracks_.end(),
                                 [pointerId](const Track& t) { return t.id == pointerId; });
    return it == tracks_.end() ? nullptr : &*it;
}

Ref<GameObject> UiEventSystem::hoveredObject(int pointerId) const {
    const Track* t = find(pointerId);
    // This is the hit graphic's own object, which need not have a handler; pressedObject() may
    // therefore name one of its ancestors.
    return t && !t->hoverChain.empty() && live(t->hoverChain.front()) ? t->hoverChain.front()
                                                                      : Ref<GameObject>();
}

Ref<GameObject> UiEventSystem::pressedObject(int pointerId) const {
    const Track* t = find(pointerId);
    return t && live(t->pressTarget) ? t->pressTarget : Ref<GameObject>();
}

Ref<InputField> UiEventSystem::focusedInputField() const {
    for (const Ref<InputField>& f : scene_.findComponents<InputField>()) {
        if (f->isFocused()) {
            return f;
        }
    }
    return {};
}

bool UiEventSystem::typeText(std::string_view utf8) {
    const Ref<InputField> f = focusedInputField();
    // Also false when the field's own typeText() returns false; backspace() and submit() work
    // alike.
    return f && f->typeText(utf8);
}

bool UiEventSystem::backspace() {
    const Ref<InputField> f = focusedInputField();
    return f && f->backspace();
}

bool UiEventSystem::submit() {
    const Ref<InputField> f = focusedInputField();
    return f && f->submit();
}

}  // namespace engine

namespace engine {
namespace {

glm::vec2 centreOf(const Selectable& control) {
    const Rect r = RectTransform::screenRectOf(control.object());
    return r.center();
}

bool isBackButton(const Ref<Selectable>& control) {
    const Ref<Button> button = control->getComponent<Button>();
    return button && button->isBack;
}

}  // namespace

std::vector<Ref<Selectable>> UiEventSystem::reachableControls() {
    const std::vector<Ref<Canvas>> layers = Canvas::layersInDrawOrder(allCanvases());
    std::vector<Ref<Selectable>> reachable;
    for (const Ref<Selectable>& control : scene_.findComponents<Selectable>()) {
        if (!control->isActiveAndEnabled() || !control->isInteractable()) {
            continue;
        }
        // Reachable when a press at its centre would land on it (not under a window).
        const Ref<GameObject> hit = hitInLayers(layers, centreOf(*control));
        // The hit is often a child, such as a label on a button, so the control is looked for
        // among the hit's ancestors too. A control with no hit at its centre is left out.
        if (hit && contains(chainFrom(hit), control->gameObject())) {
            reachable.push_back(control);
        }
    }
    return reachable;
}

void UiEventSystem::setFocus(const Ref<Selectable>& control) {
    if (focus_ == control) {
        return;
    }
    if (focus_) {
        focus_->setFocused(false);
    }
    focus_ = control;
    if (focus_) {
        focus_->setFocused(true);
    }
}

void UiEventSystem::navigate(glm::ivec2 direction) {
    if (direction == glm::ivec2(0)) {
        return;
    }
    const std::vector<Ref<Selectable>> reachable = reachableControls();
    if (reachable.empty()) {
        setFocus({});
        return;
    }
    // Also taken when the focused control can no longer be reached, for instance because a window
    // now covers it.
    if (!focus_ || !contains(reachable, focus_)) {
        // The first move lands where a reader starts: the top row, its leftmost control.
        const auto first =
            std::min_element(reachable.begin(), reachable.end(), [](const auto& a, const auto& b) {
                const glm::vec2 pa = centreOf(*a);
                const glm::vec2 pb = centreOf(*b);
                // Screen y grows upwards, so the larger y is first: (10, 200) comes before (50,
                // 200), and both before (0, 100).
                return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
            });
        setFocus(*first);
        return;
    }
    const glm::vec2 from = centreOf(*focus_);
    const glm::vec2 dir(direction);
    Ref<Selectable> best;
    float bestScore = 0.0f;
    for (const Ref<Selectable>& control : reachable) {
        const glm::vec2 d = centreOf(*control) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        // Skips whatever lies behind, level with or within one unit ahead of the focused control.
        if (control == focus_ || along <= 1.0f) {
            continue;
        }
        // Straight ahead beats off to the side: sideways distance counts double.
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Moving right, a control 100 ahead scores 100, while one 40 ahead and 40 to the side
        // scores 40 + 2 * 40 = 120, so the straight one wins although it is farther away. On equal
        // scores the one found first stays.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = control;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays where it is; it does not wrap around.
    if (best) {
        setFocus(best);
    }
}

bool UiEventSystem::activateFocused() {
    const std::vector<Ref<Selectable>> reachable = reachableControls();
    if (!focus_ || !contains(reachable, focus_)) {
        return false;
    }
    const Ref<GameObject> target = focus_->gameObject();
    // Built before the dispatch because a handler may move the focus. Press and current position
    // are the same, and only a click is sent, without down or up.
    const PointerEvent e{-1, centreOf(*focus_), centreOf(*focus_)};
    dispatch(target, [&](PointerHandler& h) { h.handlePointerClick(e); });
    return true;
}

bool UiEventSystem::back() {
    const std::vector<Ref<Selectable>> reachable = reachableControls();
    // The last one found is the one made last: a window's close over its screen's back.
    for (auto it = reachable.rbegin(); it != reachable.rend(); ++it) {
        if (isBackButton(*it)) {
            const PointerEvent e{-1, centreOf(**it), centreOf(**it)};
            dispatch((*it)->gameObject(), [&](PointerHandler& h) { h.handlePointerClick(e); });
            // Stops after one button, so a single press of B does not close several windows at
            // once.
            return true;
        }
    }
    return false;
}

}  // namespace engine
