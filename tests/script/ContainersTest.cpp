/*
 * Checks that the integer and text stacks return values last in, first out, throw
 * std::out_of_range when read while empty, and keep their own copies of stored texts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "containers.h"

namespace kiv {
namespace {

TEST(StackTest, PopsInReverseOrderOfPushes) {
  TIntStack stack;
  for (int32_t value : {1, 2, 3}) stack.Push(value);
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Peek(), 3);
  EXPECT_EQ(stack.Count(), 3);  // Peek leaves the stack as it was
  EXPECT_EQ(stack.Pop(), 3);
  EXPECT_EQ(stack.Pop(), 2);
  EXPECT_EQ(stack.Pop(), 1);
  EXPECT_EQ(stack.Count(), 0);
}

TEST(StackTest, EmptyStackRefusesPopAndPeek) {
  TIntStack ints;
  TStrStack texts;
  EXPECT_THROW(ints.Pop(), std::out_of_range);
  EXPECT_THROW(ints.Peek(), std::out_of_range);
  EXPECT_THROW(texts.Pop(), std::out_of_range);
  EXPECT_THROW(texts.Peek(), std::out_of_range);
  // A stack emptied by Pop must refuse in the same way as one that was never filled.
  ints.Push(7);
  ints.Pop();
  EXPECT_THROW(ints.Pop(), std::out_of_range);
}

TEST(StackTest, StoresItsOwnCopyOfEachText) {
  TStrStack stack;
  std::u16string text = u"abc";
  stack.Push(text);
  // Changing the caller's string after the push must not reach the stored text, nor must clearing
  // the peeked copy below.
  text += u"def";
  std::u16string moved = u"xyz";
  stack.Push(std::move(moved));
  EXPECT_EQ(stack.Pop(), u"xyz");
  std::u16string peeked = stack.Peek();
  peeked.clear();
  EXPECT_EQ(stack.Pop(), u"abc");
}

TEST(StackTest, DestroyingAFullStackFreesItsValues) {
  // Leak checkers (sanitizer builds) report a value the stack forgot.
  TStrStack stack;
  // The values are left on the stack on purpose, so that its destructor has to release them.
  for (int i = 0; i < 1000; ++i) stack.Push(std::u16string(100, u'x'));
  EXPECT_EQ(stack.Count(), 1000);
}

}  // namespace
}  // namespace kiv
