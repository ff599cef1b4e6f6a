// The scan of one expansion.
//
// The work text is kept as two parts: what has been read lives on in the
// current text and the saved texts, and what is still to be read is held
// reversed in FUnread, so that reading the next character is a pop from the
// back and splicing a value in front of the unread rest is an append. No
// splice ever moves the rest of a long text, and saved texts are moved, not
// copied, so an expansion costs time linear in the characters it reads.
// Scanning always goes on at the front of the unread rest, so no position in
// the work text is kept: a value spliced in front of it is read next, and a
// remnant goes to the current text, already read. The saved texts are the
// stack of open braces; their count is the nesting depth.
#include "Character/Script/ExpandScript.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Character/Script/KeywordTable.h"
#include "Character/Script/Tag.h"
#include "Errors.h"
#include "Utils/TextUtils.h"
#include "containers.h"
#include "platform/Clock.h"

namespace kiv {
namespace {

class TExpansion {
 public:
  TExpansion(TCharacterState& character, const std::u16string& text)
      : FCharacter(character),
        FNow(platform::NowLocal()),
        FUnread(text.rbegin(), text.rend()),
        FMaxEvaluations(kMaxTagEvaluations + std::count(text.begin(), text.end(), u'}')) {}

  std::u16string Run() {
    while (!FUnread.empty()) {
      const char16_t c = FUnread.back();
      FUnread.pop_back();
      if (c == u'{') {
        OpenTag();
      } else if (c == u'}') {
        std::optional<std::u16string> early = CloseTag();
        if (early) return std::move(*early);
      } else {
        FCurrent.push_back(c);
      }
    }
    return Finish();
  }

 private:
  void OpenTag() {
    FSaved.Push(std::move(FCurrent));
    FCurrent.clear();
  }

  // Returns the result of the whole expansion when it ends here: the empty
  // text for a closing brace with no open brace, or the work text as it
  // stands when a bound is reached.
  std::optional<std::u16string> CloseTag() {
    if (FEvaluations >= FMaxEvaluations) return WorkTextAsItStands(FCurrent);
    ++FEvaluations;
    const std::u16string r = std::move(FCurrent);
    const int depth = FSaved.Count();
    std::u16string value = EvaluateTag(r);
    if (depth == 0) return std::u16string();
    if (!value.empty() || depth >= 3) {
      if (value.size() > kMaxInsertedUnits - FInserted) return WorkTextAsItStands(r);
      FInserted += value.size();
      FCurrent = FSaved.Pop();
      FUnread.append(value.rbegin(), value.rend());
    } else {
      FCurrent = FSaved.Pop();
      FCurrent += u'{';
      FCurrent += r;
      FCurrent += u'}';
    }
    return std::nullopt;
  }

  // Any failure while the keyword is worked out gives the empty value; the
  // effects it had already made stay. A tag's own failure is
  // ETessalTagFailure (RunTag). The catch-all stays as well, on purpose: a
  // service a tag calls (memory, a program, a file) may fail with its own
  // error, and no input may make an expansion report one.
  std::u16string EvaluateTag(const std::u16string& r) {
    try {
      const std::u16string n = NormalizeText(r);
      if (n.empty()) return {};
      const size_t bar = n.find(u'|');
      const int p = bar == std::u16string::npos ? 0 : static_cast<int>(bar) + 1;
      TTag tag{FCharacter, r, n, static_cast<int>(n.size()), p, FNow};
      tag.MatchWork = &FMatchWork;
      tag.InsertRoom = kMaxInsertedUnits - FInserted;
      const TTagHandler handler = SelectKeyword(tag);
      return handler ? RunTag(handler, tag) : std::u16string();
    } catch (const ETessalTagFailure&) {
      return {};
    } catch (...) {
      return {};
    }
  }

  // The scan stops at a bound: the work text is given back as it stands,
  // closing brace of the tag being closed (whose text is tagText) included.
  // What has been read lies in the saved texts, each followed by the brace
  // it was saved at, and in the tag text; the unread rest follows unexpanded.
  std::u16string WorkTextAsItStands(const std::u16string& tagText) {
    std::vector<std::u16string> saved(static_cast<size_t>(FSaved.Count()));
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) *it = FSaved.Pop();
    std::u16string result;
    for (const std::u16string& s : saved) {
      result += s;
      result += u'{';
    }
    result += tagText;
    result += u'}';
    result.append(FUnread.rbegin(), FUnread.rend());
    return result;
  }

  // With braces still open, the saved text of the outermost one is the text
  // before it; everything from that brace on is dropped.
  std::u16string Finish() {
    while (FSaved.Count() > 0) FCurrent = FSaved.Pop();
    return std::move(FCurrent);
  }

  TCharacterState& FCharacter;
  const double FNow;
  std::u16string FUnread;  // the unread rest of the work text, reversed
  std::u16string FCurrent;
  TStrStack FSaved;
  // Every tag written in the input may be evaluated once; the bound limits
  // only the evaluations that values read again bring about.
  const int64_t FMaxEvaluations;
  int64_t FEvaluations = 0;
  size_t FInserted = 0;
  int64_t FMatchWork = kMaxMatchWork;
};

}  // namespace

std::u16string ExpandScript(TCharacterState& Character, const std::u16string& Text) {
  return TExpansion(Character, Text).Run();
}

}  // namespace kiv
