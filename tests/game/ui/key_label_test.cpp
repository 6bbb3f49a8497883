/*
 * Checks the names shown for key codes: arrows, space and no key get a Chinese word, a letter gets
 * its capital, and the keypad's Enter only has to begin with the keypad word and a space.
 */
#include "game/ui/key_label.h"

#include <gtest/gtest.h>

#include "engine/input/key_code.h"

namespace game {
namespace {

TEST(KeyLabel, KeysWithWordsAreShownInChineseAndLettersAsOnTheKey) {
    struct Case {
        int code;
        const char* shown;
    };
    const Case cases[] = {
        {engine::key::LEFT, "左方向键"}, {engine::key::RIGHT, "右方向键"},
        {engine::key::SPACE, "空格"},    {engine::key::A, "A"},
        {engine::key::NONE, "无"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyLabel::of(c.code), c.shown) << c.code;
    // Numbered keys keep their number after a Chinese word.
    EXPECT_TRUE(KeyLabel::of(engine::key::KEYPAD_ENTER).starts_with("小键盘 "))
        << KeyLabel::of(engine::key::KEYPAD_ENTER);
}

}  // namespace
}  // namespace game
