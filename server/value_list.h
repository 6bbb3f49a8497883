#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace board {

/// A list of values each followed by "," ("1.5,2,-0.25,"), as a recorded run holds thousands of
/// them. Where every value ends is found for the whole list at once, and the short plain
/// decimals that make up most of a run are read without the general number parser.
class ValueList {
  public:
    /// Finds the ends of at most `most` values of text, which must outlive the list.
    void read(std::string_view text, std::size_t most);

    /// Values found, each ending in ",".
    std::size_t size() const { return ends_.size(); }
    /// The bytes through the last value's ",": text.size() when nothing follows the values.
    std::size_t usedBytes() const { return ends_.empty() ? 0 : ends_.back() + 1; }
    /// Value i without its ",".
    std::string_view operator[](std::size_t i) const;

    /// Whether value i reads as a finite number (as engine::isFiniteFloatText).
    bool isFinite(std::size_t i) const;
    /// Value i as engine::parseFloat reads it.
    std::optional<float> number(std::size_t i) const;

    /// The first of values [0, count) that is not a finite number (nullopt: none).
    std::optional<std::size_t> firstNotFinite(std::size_t count) const;
    /// Values [0, count) appended to out as numbers, up to the first that is not a finite
    /// number, which is returned (nullopt: none).
    std::optional<std::size_t> readFinite(std::size_t count, std::vector<float>& out) const;

  private:
    std::size_t startOf(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1] + 1; }
    /// Whether value i is a plain decimal ("-0.1261821"), and where its point lies (one bit
    /// per byte; 0: none), said from one 16-byte look; not plain where that look does not
    /// decide it (long values, the last bytes of the text).
    struct PlainLook {
        bool plain = false;
        unsigned point = 0;
    };
    PlainLook plainLook(std::size_t i) const;
    /// Value i read from one 16-byte look when it is plain with at most 8 digits that fit an
    /// exact float (nullopt otherwise).
    std::optional<float> shortPlain(std::size_t i) const;

    std::string_view text_;
    std::vector<std::uint32_t> ends_;
};

}  // namespace board
