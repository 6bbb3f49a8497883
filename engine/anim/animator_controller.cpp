/*
 * Turns a parameter name into its declaration index by linear search; the first of duplicate names
 * wins.
 */
#include "engine/anim/animator_controller.h"

namespace engine {

int AnimatorController::parameterIndex(std::string_view name) const {
    const auto& ps = parameters();
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name == name)
            return static_cast<int>(i);
    return -1;
}

}  // namespace engine
