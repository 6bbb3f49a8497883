// Makes the game's sound files: the effects and the menu music, synthesised from the code
// beside this file. The build runs it into the build tree's data folder.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/sprint-sounds/effects.h"
#include "app/sprint-sounds/music.h"
#include "app/sprint-sounds/synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sprint-sounds FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        const std::pair<const char*, std::function<sounds::Samples()>> effects[] = {
            {"gunshot", sounds::gunshot},
            {"block_rattle", sounds::blockRattle},
            {"block_exit", sounds::blockExit},
            {"footfall", sounds::footfall},
            {"wind", sounds::wind},
            {"crowd", sounds::crowd},
        };
        for (const auto& [name, make] : effects)
            sounds::writeWav(folder / (std::string(name) + ".wav"), make());
        for (const sounds::Track& track : sounds::tracks())
            sounds::writeWav(folder / (track.name + ".wav"), sounds::render(track));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sprint-sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
