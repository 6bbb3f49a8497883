#pragma once

#include <optional>
#include <string>
#include <utility>

namespace game {

/// Why a stored or sent racer text could not be read or written.
struct RecordError {
    std::string description;
};

/// A value read from (or written to) a racer text, or the reason it could not be.
template <class T>
class RecordResult {
  public:
    RecordResult(T value) : value_(std::move(value)) {}
    RecordResult(RecordError error) : error_(std::move(error.description)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    /// The value; only when ok().
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    /// The reason; empty when ok().
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace game
