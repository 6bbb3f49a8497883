/*
 * Turns a key code into the text a player sees by taking the engine's own key name and looking it
 * up in two fixed tables. Whole names are tried first, then the prefixes of numbered keys. A name
 * found in neither comes back unchanged, so a key without an entry still gets a label.
 */
#include "game/ui/key_label.h"

#include <array>
#include <string_view>

#include "engine/input/key_code.h"

namespace game {

namespace {

// Both views point at string literals, so the tables own no memory and the views stay valid for
// the whole run.
struct Label {
    std::string_view engineName;
    std::string_view shown;
};

constexpr std::array LABELS = {
    Label{"Backspace", "退格"},
    Label{"Tab", "Tab"},
    Label{"Clear", "清除"},
    Label{"Return", "回车"},
    Label{"Pause", "暂停"},
    Label{"Escape", "Esc"},
    Label{"Space", "空格"},
    Label{"Delete", "删除"},
    Label{"Up Arrow", "上方向键"},
    Label{"Down Arrow", "下方向键"},
    Label{"Right Arrow", "右方向键"},
    Label{"Left Arrow", "左方向键"},
    Label{"Insert", "插入"},
    Label{"Home", "Home"},
    Label{"End", "End"},
    Label{"Page Up", "上翻页"},
    Label{"Page Down", "下翻页"},
    Label{"Num Lock", "数字锁定"},
    Label{"Caps Lock", "大写锁定"},
    Label{"Scroll Lock", "滚动锁定"},
    Label{"Right Shift", "右 Shift"},
    Label{"Left Shift", "左 Shift"},
    Label{"Right Ctrl", "右 Ctrl"},
    Label{"Left Ctrl", "左 Ctrl"},
    Label{"Right Alt", "右 Alt"},
    Label{"Left Alt", "左 Alt"},
    Label{"Right Meta", "右 Meta"},
    Label{"Left Meta", "左 Meta"},
    Label{"Left Super", "左徽标键"},
    Label{"Right Super", "右徽标键"},
    Label{"Help", "帮助"},
    Label{"Print", "打印"},
    Label{"Menu", "菜单"},
    Label{"Power", "电源"},
    Label{"Undo", "撤销"},
    Label{"None", "无"},
};

/// Engine name prefixes of numbered keys and what the game shows instead.
constexpr std::array PREFIXES = {
    Label{"Keypad ", "小键盘 "},
    Label{"Mouse ", "鼠标 "},
    Label{"Button ", "手柄键 "},
    Label{"Key ", "键 "},
};

}  // namespace

std::string KeyLabel::of(int code) {
    const std::string name = engine::keyName(code);
    for (const Label& l : LABELS)
        if (name == l.engineName)
            return std::string(l.shown);
    // Only the prefix, with its trailing space, is replaced, so the number survives: "Keypad 3"
    // matches "Keypad " and gives "小键盘 " plus "3".
    for (const Label& p : PREFIXES)
        if (name.starts_with(p.engineName))
            return std::string(p.shown) + name.substr(p.engineName.size());
    return name;
}

}  // namespace game
