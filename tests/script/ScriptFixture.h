// The fixture of the tag tests: a character state and tables of scripts with
// the text each must expand to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "support/TestSupport.h"

namespace kiv::test {

struct TCase {
  const char* Input;
  const char* Expected;  // a remnant when the tag fails or has no value
};

class ScriptFixture : public ::testing::Test {
 protected:
  std::u16string Expand(const std::u16string& text) { return ExpandScript(State, text); }
  std::u16string Expand(const std::string& utf8) { return Expand(U(utf8)); }
  std::u16string Expand(const char* utf8) { return Expand(U(utf8)); }
  void ExpectTable(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Input);
      EXPECT_EQ(Utf8(Expand(c.Input)), c.Expected);
    }
  }
  TCharacterState State;
};

}  // namespace kiv::test
