#include "pattern/Pattern.h"

#include <algorithm>
#include <memory>

#include "pattern/Literals.h"
#include "pattern/Machine.h"
#include "pattern/PatternParser.h"

namespace kiv::pattern {

// A compiled pattern. Most patterns of the knowledge data are plain words or
// a few alternatives: their exact texts answer a search with find alone and
// no automaton is built. For the others the required literals rule out most
// texts before the automaton runs.
class TProgram {
 public:
  explicit TProgram(std::u16string_view pattern) {
    const TParseTree tree = ParsePattern(pattern);
    TLiteralInfo literals = AnalyzeLiterals(tree);
    FRequired = std::move(literals.Required);
    if (literals.Exact && !tree.HasAnchors) {
      FExact = std::move(*literals.Exact);
    } else {
      FMachine = std::make_unique<const TMachine>(tree);
    }
  }

  // A faulty pattern remembered by TbmRExp.
  struct TFault {};
  TProgram(TFault, std::string message) : FFault(std::move(message)) {}

  bool Search(std::u16string_view text) const {
    if (!FFault.empty()) throw EbmREToken(FFault);
    if (!FExact.empty()) return ContainsAny(FExact, text);
    if (!FRequired.empty() && !ContainsAny(FRequired, text)) return false;
    return FMachine->Search(text);
  }

  const std::vector<std::u16string>& Required() const { return FRequired; }

  size_t Bytes() const {
    return sizeof(*this) + Bytes(FRequired) + Bytes(FExact) +
           (FMachine ? sizeof(TMachine) + FMachine->MemoryBytes() : 0);
  }

 private:
  static bool ContainsAny(const std::vector<std::u16string>& set, std::u16string_view text) {
    return std::any_of(set.begin(), set.end(),
                       [text](const auto& s) { return text.find(s) != text.npos; });
  }

  // Short texts live inside the string object itself.
  static constexpr size_t kInlineUnits = 7;

  static size_t Bytes(const std::vector<std::u16string>& set) {
    size_t bytes = set.capacity() * sizeof(std::u16string);
    for (const auto& s : set) {
      if (s.capacity() > kInlineUnits) {
        bytes += (s.capacity() + 1) * sizeof(char16_t);
      }
    }
    return bytes;
  }

  // Every match contains one of FRequired (nothing is known when empty).
  // FExact, when not empty, is every text the pattern can match; then no
  // automaton is needed.
  std::vector<std::u16string> FRequired;
  std::vector<std::u16string> FExact;
  std::unique_ptr<const TMachine> FMachine;  // null when FExact answers alone
  std::string FFault;
};

std::shared_ptr<const TProgram> Compile(std::u16string_view pattern) {
  return std::make_shared<const TProgram>(pattern);
}

bool Search(const TProgram& program, std::u16string_view text) { return program.Search(text); }

std::vector<std::u16string> RequiredLiterals(const TProgram& program) { return program.Required(); }

std::vector<std::u16string> AnalyzePattern(std::u16string_view pattern) {
  return AnalyzeLiterals(ParsePattern(pattern)).Required;
}

size_t ProgramBytes(const TProgram& program) { return program.Bytes(); }

// The same automaton a search runs, built even where exact literals would
// answer the search alone.
TFollowed Follow(std::u16string_view pattern, std::u16string_view text) {
  return TMachine(ParsePattern(pattern)).Follow(text);
}

void TbmRExp::SetPattern(std::u16string Pattern) {
  FPattern = std::move(Pattern);
  FProgram.reset();
}

bool TbmRExp::Search(std::u16string_view Text) {
  if (!FProgram) {
    try {
      FProgram = Compile(FPattern);
    } catch (const EbmREToken& e) {
      FProgram = std::make_shared<const TProgram>(TProgram::TFault{}, e.what());
    }
  }
  return FProgram->Search(Text);
}

}  // namespace kiv::pattern
