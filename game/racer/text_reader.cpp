/*
 * Hands out the racer attributes' fixed default name; nothing is drawn at random.
 */
#include "game/racer/text_reader.h"

#include "game/racer/player_attributes.h"

namespace game {

std::string TextReader::getRandomName() {
    return std::string(PlayerAttributes::DEFAULT_NAME);
}

}  // namespace game
