// The automation script language: a script that does not parse is refused with a ScriptError
// naming its line, and nothing else ever escapes the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/automation/automation_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)engine::AutomationScript::parse(text, "fuzz");
    } catch (const engine::ScriptError&) {
        // the refusal a bad script gets
    }
    return 0;
}
