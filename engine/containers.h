// The string and integer stacks of the tag expansion engine.
//
// TStrStack holds the text gathered before each brace still open. TIntStack
// is the same stack for 32-bit integers; the scan keeps no brace positions
// (it always goes on at the front of the unread text), so it does not use
// one. A stack owns its values: Push stores a copy
// (or takes over a moved text), Pop and Peek hand back a value the caller
// owns. Pop and Peek on an empty stack throw std::out_of_range; the engine
// never does this, since it pops only what it pushed. Destroying a stack
// frees every value it still holds.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

template <typename T>
class TStack {
 public:
  void Push(const T& Value) { FList.push_back(Value); }
  void Push(T&& Value) { FList.push_back(std::move(Value)); }

  T Peek() const {
    CheckNotEmpty();
    return FList.back();
  }

  // Moves the top value out, so that popping long texts costs no copy.
  T Pop() {
    CheckNotEmpty();
    T value = std::move(FList.back());
    FList.pop_back();
    return value;
  }

  int Count() const { return static_cast<int>(FList.size()); }

 private:
  void CheckNotEmpty() const {
    if (FList.empty()) throw std::out_of_range("List index out of bounds (-1)");
  }

  std::vector<T> FList;  // bottom value first, top value last
};

class TStrStack : public TStack<std::u16string> {};
class TIntStack : public TStack<int32_t> {};

}  // namespace kiv
