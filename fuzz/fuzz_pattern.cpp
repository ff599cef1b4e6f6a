// The pattern parser, matcher and literal analysis on any pattern and texts.
//
// Input: the pattern as code page 932 bytes, then texts, separated by NUL
// bytes. Checked on every input:
//  - the parser, the compiler and the literal analysis agree on which
//    patterns are faulty, and a faulty pattern object never matches;
//  - the matcher agrees with the reference matcher over the same parse tree
//    on short texts, and with the pattern object of the data sets;
//  - every match contains one of the required literals, and the literal
//    index offers the pattern for every text it matches;
//  - a long text is searched (the run's time limit catches a search that is
//    not linear in the text).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/LiteralIndex.h"
#include "FuzzSupport.h"
#include "pattern/Pattern.h"
#include "pattern/PatternParser.h"
#include "support/ReferenceMatcher.h"

namespace {

using namespace kiv;

template <class F>
bool Throws(F f) {
  try {
    f();
  } catch (const pattern::EbmREToken&) {
    return true;
  }
  return false;
}

bool HoldsOne(const std::u16string& text, const std::vector<std::u16string>& literals) {
  return std::any_of(literals.begin(), literals.end(),
                     [&](const std::u16string& l) { return text.find(l) != std::u16string::npos; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::u16string source = fuzz::Text(fuzz::TakeUntil(rest, '\0'));
  std::vector<std::u16string> texts;
  while (!rest.empty() && texts.size() < 32)
    texts.push_back(fuzz::Text(fuzz::TakeUntil(rest, '\0')));

  std::shared_ptr<const pattern::TProgram> program;
  pattern::TParseTree tree;
  std::vector<std::u16string> analyzed;
  const bool compileFails = Throws([&] { program = pattern::Compile(source); });
  const bool parseFails = Throws([&] { tree = pattern::ParsePattern(source); });
  const bool analyzeFails = Throws([&] { analyzed = pattern::AnalyzePattern(source); });
  KIV_FUZZ_CHECK(compileFails == parseFails && parseFails == analyzeFails,
                 "compile %d parse %d analyse %d", compileFails, parseFails, analyzeFails);

  pattern::TbmRExp object(source);
  if (compileFails) {
    for (const std::u16string& text : texts)
      KIV_FUZZ_CHECK(Throws([&] { object.Search(text); }), "a faulty pattern object searched");
    return 0;
  }

  std::vector<std::u16string> literals = pattern::RequiredLiterals(*program);
  std::sort(literals.begin(), literals.end());
  std::sort(analyzed.begin(), analyzed.end());
  KIV_FUZZ_CHECK(literals == analyzed, "compiled and analysed literals differ");

  TLiteralIndex index;
  index.Add(0, source);
  index.Build();
  std::vector<uint32_t> offered;
  const bool small = tree.Nodes.size() <= 400;
  for (const std::u16string& text : texts) {
    const bool found = pattern::Search(*program, text);
    KIV_FUZZ_CHECK(object.Search(text) == found, "pattern object and program differ");
    if (small && text.size() <= 24)
      KIV_FUZZ_CHECK(test::TReferenceMatcher(tree, text).Search() == found,
                     "matcher says %d, the reference the opposite", found);
    if (!found) continue;
    KIV_FUZZ_CHECK(literals.empty() || HoldsOne(text, literals), "a match without its literal");
    index.Candidates(text, offered);
    KIV_FUZZ_CHECK(offered == std::vector<uint32_t>{0}, "the index missed a matching pattern");
  }

  if (small) {
    std::u16string longText;
    for (size_t i = 0; longText.size() < 20'000 && i < 20'000; ++i)
      longText += texts.empty() ? source : texts[i % texts.size()] + u'\n';
    pattern::Search(*program, longText);
  }
  return 0;
}
