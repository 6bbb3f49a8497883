/*
 * Fires the click event only while the button can be activated.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::click() {
    if (!canActivate()) {
        return false;
    }
    onClick.invoke();
    return true;
}

}  // namespace engine
