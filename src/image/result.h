// What a step that can fail gives back: its value, or the reason it failed, in words for the
// user (as strerror or libpng puts it). Result<> has no value: done, or why not.
//
//   Result<int> fd = file.open_for_writing();
//   if (!fd) return Failure{fd.error()};
//   use(*fd);
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace image {

struct Failure {
  std::string reason;
};

template <typename T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it failed; empty when it did not.
  const std::string& error() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : done_(false), reason_(std::move(failure.reason)) {}

  explicit operator bool() const { return done_; }
  const std::string& error() const { return reason_; }

 private:
  bool done_ = true;
  std::string reason_;
};

}  // namespace image
