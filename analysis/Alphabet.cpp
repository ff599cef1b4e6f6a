// The alphabet of normalised utterances in blocks; see Alphabet.h.
#include "Alphabet.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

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
  // The characters that stand for a block before any other, best first,
  // with their keys: every question of the analysis cuts its alphabet anew.
  std::vector<std::pair<uint32_t, char16_t>> Favourites;

  TUniverse() {
    for (char16_t c : std::u16string_view(u"あいうえおかアイウエオ日本ABC012")) {
      Favourites.push_back({static_cast<uint32_t>(platform::AnsiCode(c)), c});
    }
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

// The keys where blocks start: every end of a tested range, and CR and LF
// alone.
std::vector<uint32_t> Cuts(const std::vector<pattern::TRange>& Tested) {
  std::vector<uint32_t> cuts = {0, kCR, kCR + 1, kLF, kLF + 1};
  cuts.reserve(cuts.size() + 2 * Tested.size());
  for (const pattern::TRange& r : Tested) {
    if (r.Lo > kLastKey) continue;  // characters with no code never occur
    cuts.push_back(r.Lo);
    if (r.Hi < kLastKey) cuts.push_back(r.Hi + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// A block with the rank of its sample (kRanks for a line break).
struct TRanked {
  int Rank;
  TBlock Block;
};

// The character that stands for the keys Lo to Hi (0: none): the first
// favourite among them, else the first character of the best rank.
char16_t Sample(const TUniverse& Universe, uint32_t Lo, uint32_t Hi) {
  // Most blocks are the one key a pattern names; a favourite there is that
  // key's character too.
  if (Lo == Hi) return Universe.CharOf[Lo];
  for (const auto& [code, c] : Universe.Favourites) {
    if (code >= Lo && code <= Hi) return c;
  }
  for (const auto& keys : Universe.Keys) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), Lo);
    if (at != keys.end() && *at <= Hi) return Universe.CharOf[*at];
  }
  return 0;
}

// The block of the keys Lo to Hi, when an utterance can hold one of them.
// Without LineBreaks, CR and LF stand for nothing.
std::optional<TRanked> Represented(const TUniverse& Universe, uint32_t Lo, uint32_t Hi,
                                   bool LineBreaks) {
  const char16_t sample = Sample(Universe, Lo, Hi);
  if (sample == 0) return std::nullopt;
  const TCharKind kind = sample == kCR   ? TCharKind::CR
                         : sample == kLF ? TCharKind::LF
                                         : TCharKind::Other;
  if (kind != TCharKind::Other && !LineBreaks) return std::nullopt;
  return TRanked{kind == TCharKind::Other ? Rank(sample) : kRanks, TBlock{Lo, Hi, sample, kind}};
}

}  // namespace

bool IsUtteranceChar(char16_t c) {
  const int32_t code = platform::AnsiCode(c);
  return code > 0 && Universe().CharOf[static_cast<size_t>(code)] == c;
}

std::vector<TBlock> PartitionAlphabet(const std::vector<pattern::TRange>& Tested, bool LineBreaks) {
  const TUniverse& universe = Universe();
  const std::vector<uint32_t> cuts = Cuts(Tested);
  std::vector<TRanked> ranked;
  ranked.reserve(cuts.size());
  for (size_t i = 0; i < cuts.size(); ++i) {
    const uint32_t hi = i + 1 < cuts.size() ? cuts[i + 1] - 1 : kLastKey;
    if (const auto block = Represented(universe, cuts[i], hi, LineBreaks)) {
      ranked.push_back(*block);
    }
  }
  // By rank, in key order within one (a counting sort: there are few ranks).
  std::array<size_t, kRanks + 2> begin = {};
  for (const TRanked& r : ranked) ++begin[static_cast<size_t>(r.Rank) + 1];
  for (size_t rank = 0; rank <= kRanks; ++rank) begin[rank + 1] += begin[rank];
  std::vector<TBlock> blocks(ranked.size());
  for (const TRanked& r : ranked) blocks[begin[static_cast<size_t>(r.Rank)]++] = r.Block;
  return blocks;
}

}  // namespace kiv::analysis
