#pragma once

#include <string_view>

#include "engine/core/scene.h"

namespace engine {

/// The control T (Button, Text, InputField...) on the first active object named `name` that
/// has one, in the order the controls were made; null when there is none. Objects of the same
/// name without a T (a "Text" label beside a "Text" button) are passed over.
template <class T>
Ref<T> findControl(const Scene& scene, std::string_view name) {
    for (const Ref<T>& c : scene.findComponents<T>()) {
        if (c->object().name() == name) {
            return c;
        }
    }
    return {};
}

}  // namespace engine
