#pragma once

#include <random>
#include <string>

namespace test_support {

/// A plain decimal text of 1 to mostDigits digits, a point anywhere among them or none, and a
/// sign one time in `signEvery`: the texts the number readers' quick roads take.
inline std::string randomDecimal(std::mt19937& rng, int mostDigits, unsigned signEvery) {
    std::string t = rng() % signEvery == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % static_cast<unsigned>(mostDigits));
    const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
        if (d == point) {
            t += '.';
        }
        t += static_cast<char>('0' + rng() % 10);
    }
    return t;
}

}  // namespace test_support
