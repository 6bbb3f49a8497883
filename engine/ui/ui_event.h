#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// A list of callbacks a control calls when something happens to it (a click, a new value).
/// Listeners run in the order added. A copy of a control (Scene::instantiate) copies its
/// listeners as they are: a listener that should act on the copy is added to the copy.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint32_t;

    /// Adds `fn` after the listeners already there; the id removes it again.
    ListenerId addListener(Listener fn) {
        const ListenerId id = nextId_++;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void removeListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    /// Calls every listener. Listeners added or removed by a listener take effect from the
    /// next invoke (the walk is over a copy).
    void invoke(Args... args) const {
        const std::vector<Entry> current = listeners_;
        for (const Entry& e : current) {
            e.fn(args...);
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
