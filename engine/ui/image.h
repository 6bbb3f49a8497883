#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

/// A filled rectangle in its colour, or a sprite tinted by it.
class Image : public Cloneable<Image, Graphic> {
  public:
    /// The sprite's name; empty for a plain coloured rectangle.
    std::string sprite;
};

}  // namespace engine
