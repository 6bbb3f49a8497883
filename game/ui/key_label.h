#pragma once

#include <string>

namespace game {

/// The name the game shows for a key code: letters, digits and F-keys as on the key, the
/// others in Chinese ("左方向键", "空格", "小键盘 3", "鼠标 0", "手柄键 4").
class KeyLabel {
  public:
    static std::string of(int code);
};

}  // namespace game
