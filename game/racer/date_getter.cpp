/*
 * Returns a default-constructed string, so no clock is read for the date.
 */
#include "game/racer/date_getter.h"

namespace game {

std::string DateGetter::getDate() {
    return {};
}

}  // namespace game
