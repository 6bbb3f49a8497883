/*
 * Builds upload packages whose parts agree with one another. From an event and a finish time,
 * package() works out a tick count and one even speed, which evenRun() writes out as lists, while
 * racerRecord() stores the same time as the event's best. The time is a divisor, so it must be
 * above zero.
 */
#include "server/sample_upload.h"

#include <cmath>

#include "engine/text/number_text.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_record.h"
#include "game/racer/upload_package.h"
#include "server/upload_check.h"

namespace board {

std::string SampleUpload::evenRun(int ticks, float speed) {
    std::string lists[6];
    for (int i = 0; i < ticks; ++i) {
        lists[0] += engine::formatFloat(speed) + ",";
        lists[1] += "0,";
        lists[2] += "1,";
        // Distance covered when the tick begins: tick 0 gives 0, and the last stays one step short
        // of ticks * speed * TICK.
        lists[3] += engine::formatFloat(static_cast<float>(i) * speed * UploadCheck::TICK) + ",";
        // Legs worked in turn, a stride every ten ticks.
        lists[4] += (i / 10) % 2 == 0 ? "1," : "0,";
        // Ticks 0 to 9 put 1 in the list above and 0 here, ticks 10 to 19 the reverse.
        lists[5] += (i / 10) % 2 == 0 ? "0," : "1,";
    }
    std::string out = engine::formatInt(ticks) + ":0";
    for (const std::string& list : lists) {
        out += ":" + list;
    }
    return out;
}

std::string SampleUpload::racerRecord(const std::string& racerName, int raceEvent, float time) {
    game::RacerRecord r;
    r.id = racerName + "_Sample_1";
    r.racerName = racerName;
    r.finishTime = time;
    r.personalBests[static_cast<std::size_t>(raceEvent)] = time;
    // The stats and arm speeds of a racer made with the default settings.
    r.stats = {2.8875f, 200.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    r.armSpeeds.fill(1.0f);
    r.colours.fill({1.0f, 0.5f, 0.25f});
    r.proportions.fill(1.0f);
    r.height = 1.8f;
    r.weight = 70.0f;
    return r.encode().value();
}

std::string SampleUpload::package(int raceEvent, float time, const std::string& racerName,
                                  int userTotalScore, int racerScore) {
    // Rounded up so that a part tick at the end counts: a time 10.5 ticks long takes 11.
    const int ticks = static_cast<int>(std::ceil(time / UploadCheck::TICK));
    const float speed = UploadCheck::DISTANCE[raceEvent] / time;
    game::RacerData data{racerRecord(racerName, raceEvent, time), evenRun(ticks, speed)};
    game::UploadPackage p;
    p.raceEvent = raceEvent;
    p.personalBest = time;
    p.racerName = racerName;
    p.racerData = data.encode();
    p.userTotalScore = userTotalScore;
    p.racerScore = racerScore;
    return p.encode().value();
}

}  // namespace board
