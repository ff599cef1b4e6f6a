// The fixture of the tag tests that look into the character state: a state
// and its expansion. The tables of scripts with the text each must expand to
// are in tests/script/cases.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Script/CharacterState.h"
#include "Character/Script/ExpandScript.h"
#include "support/TestSupport.h"

namespace kiv::test {

class ScriptFixture : public ::testing::Test {
 protected:
  std::u16string Expand(const std::u16string& text) { return ExpandScript(State, text); }
  std::u16string Expand(const std::string& utf8) { return Expand(U(utf8)); }
  std::u16string Expand(const char* utf8) { return Expand(U(utf8)); }
  TCharacterState State;
};

}  // namespace kiv::test
