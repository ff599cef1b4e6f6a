// The alphabet of normalised utterances in blocks; see Alphabet.h.
#include "Alphabet.h"

#include <algorithm>
#include <array>
#include <string>

#include "Utils/TextUtils.h"
#include "platform/CodePage.h"

namespace kiv::analysis {
namespace {

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;
constexpr uint32_t kLastKey = 0xFFFF;
constexpr int kRanks = 8;

// How readily a user types a character, best first.
int Rank(char16_t c) {
  if (c >= 0x3041 && c <= 0x3093) return 0;  // hiragana
  if (c >= 0x30A1 && c <= 0x30F6) return 1;  // katakana
  if (c >= 0x4E00 && c <= 0x9FFF) return 2;  // kanji
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return 3;
  if (c > 0x20 && c < 0x7F) return 4;
  if (c > 0x7F && c != 0xA0 && (c < 0xE000 || c > 0xF8FF)) return 5;
  if (c == u' ') return 6;
  return 7;
}

// The keys of the utterance characters, one sorted list per rank, and the
// character of each key.
struct TUniverse {
  std::array<std::vector<uint32_t>, kRanks> Keys;
  std::vector<char16_t> CharOf = std::vector<char16_t>(kLastKey + 1, 0);

  TUniverse() {
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
      const auto c = static_cast<char16_t>(u);
      const int32_t code = platform::AnsiCode(c);
      if (code <= 0) continue;
      // Only a character code page 932 gives back as itself reaches the
      // engine as itself.
      if (platform::AnsiToUnicode(platform::UnicodeToAnsi(std::u16string(1, c))) !=
          std::u16string(1, c)) {
        continue;
      }
      if (NormalizeText(std::u16string(1, c))[0] != c) continue;
      Keys[static_cast<size_t>(Rank(c))].push_back(static_cast<uint32_t>(code));
      CharOf[static_cast<size_t>(code)] = c;
    }
    for (auto& keys : Keys) std::sort(keys.begin(), keys.end());
  }
};

const TUniverse& Universe() {
  static const TUniverse universe;
  return universe;
}

}  // namespace

bool IsUtteranceChar(char16_t c) {
  const int32_t code = platform::AnsiCode(c);
  return code > 0 && Universe().CharOf[static_cast<size_t>(code)] == c;
}

std::vector<TBlock> PartitionAlphabet(const std::vector<pattern::TRange>& Tested, bool LineBreaks) {
  const TUniverse& universe = Universe();
  std::vector<uint32_t> cuts = {0, kCR, kCR + 1, kLF, kLF + 1};
  for (const pattern::TRange& r : Tested) {
    if (r.Lo > kLastKey) continue;  // characters with no code never occur
    cuts.push_back(r.Lo);
    if (r.Hi < kLastKey) cuts.push_back(r.Hi + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::pair<int, TBlock>> ranked;
  for (size_t i = 0; i < cuts.size(); ++i) {
    const uint32_t lo = cuts[i];
    const uint32_t hi = i + 1 < cuts.size() ? cuts[i + 1] - 1 : kLastKey;
    // The first favourite the block holds stands for it.
    bool done = false;
    for (char16_t c : std::u16string_view(u"あいうえおかアイウエオ日本ABC012")) {
      const auto code = static_cast<uint32_t>(platform::AnsiCode(c));
      if (code < lo || code > hi) continue;
      ranked.push_back({Rank(c), TBlock{lo, hi, c, TCharKind::Other}});
      done = true;
      break;
    }
    for (int rank = 0; rank < kRanks && !done; ++rank) {
      const auto& keys = universe.Keys[static_cast<size_t>(rank)];
      const auto at = std::lower_bound(keys.begin(), keys.end(), lo);
      if (at == keys.end() || *at > hi) continue;
      const char16_t sample = universe.CharOf[*at];
      const TCharKind kind = sample == kCR   ? TCharKind::CR
                             : sample == kLF ? TCharKind::LF
                                             : TCharKind::Other;
      if (kind != TCharKind::Other && !LineBreaks) break;
      ranked.push_back({kind == TCharKind::Other ? rank : kRanks, TBlock{lo, hi, sample, kind}});
      break;
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TBlock> blocks;
  blocks.reserve(ranked.size());
  for (const auto& [rank, block] : ranked) blocks.push_back(block);
  return blocks;
}

}  // namespace kiv::analysis
