#pragma once

#include <stdexcept>

namespace engine {

/// The renderer cannot start or go on: no usable OpenGL 3.3 context, a shader that does not
/// compile. The message says what failed.
class RenderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
