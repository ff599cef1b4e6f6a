// Stateless text operations shared by the whole engine; see TextUtils.h.
#include "Utils/TextUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Utils/NumberText.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

namespace {

struct TNormalizePair {
  char16_t Source;
  char16_t Target;
};

// The normalisation table: source unit -> target unit, in its defining order.
// The four sources outside the full-width block (U+201D, U+2019, U+FFE5,
// U+FFE3) are what code page 932 yields for the double-byte quotation marks,
// yen sign and overline, so they stand in for U+FF02, U+FF07, U+FF3C and
// U+FF5E, which are left alone.
// clang-format off
constexpr TNormalizePair kNormalizePairs[] = {
    // ASCII a-z -> A-Z
    {0x0061, 0x0041}, {0x0062, 0x0042}, {0x0063, 0x0043}, {0x0064, 0x0044}, {0x0065, 0x0045},
    {0x0066, 0x0046}, {0x0067, 0x0047}, {0x0068, 0x0048}, {0x0069, 0x0049}, {0x006A, 0x004A},
    {0x006B, 0x004B}, {0x006C, 0x004C}, {0x006D, 0x004D}, {0x006E, 0x004E}, {0x006F, 0x004F},
    {0x0070, 0x0050}, {0x0071, 0x0051}, {0x0072, 0x0052}, {0x0073, 0x0053}, {0x0074, 0x0054},
    {0x0075, 0x0055}, {0x0076, 0x0056}, {0x0077, 0x0057}, {0x0078, 0x0058}, {0x0079, 0x0059},
    {0x007A, 0x005A},
    // full-width digits -> 0-9
    {0xFF10, 0x0030}, {0xFF11, 0x0031}, {0xFF12, 0x0032}, {0xFF13, 0x0033}, {0xFF14, 0x0034},
    {0xFF15, 0x0035}, {0xFF16, 0x0036}, {0xFF17, 0x0037}, {0xFF18, 0x0038}, {0xFF19, 0x0039},
    // ideographic space -> space
    {0x3000, 0x0020},
    // full-width A-Z -> A-Z
    {0xFF21, 0x0041}, {0xFF22, 0x0042}, {0xFF23, 0x0043}, {0xFF24, 0x0044}, {0xFF25, 0x0045},
    {0xFF26, 0x0046}, {0xFF27, 0x0047}, {0xFF28, 0x0048}, {0xFF29, 0x0049}, {0xFF2A, 0x004A},
    {0xFF2B, 0x004B}, {0xFF2C, 0x004C}, {0xFF2D, 0x004D}, {0xFF2E, 0x004E}, {0xFF2F, 0x004F},
    {0xFF30, 0x0050}, {0xFF31, 0x0051}, {0xFF32, 0x0052}, {0xFF33, 0x0053}, {0xFF34, 0x0054},
    {0xFF35, 0x0055}, {0xFF36, 0x0056}, {0xFF37, 0x0057}, {0xFF38, 0x0058}, {0xFF39, 0x0059},
    {0xFF3A, 0x005A},
    // full-width a-z -> A-Z
    {0xFF41, 0x0041}, {0xFF42, 0x0042}, {0xFF43, 0x0043}, {0xFF44, 0x0044}, {0xFF45, 0x0045},
    {0xFF46, 0x0046}, {0xFF47, 0x0047}, {0xFF48, 0x0048}, {0xFF49, 0x0049}, {0xFF4A, 0x004A},
    {0xFF4B, 0x004B}, {0xFF4C, 0x004C}, {0xFF4D, 0x004D}, {0xFF4E, 0x004E}, {0xFF4F, 0x004F},
    {0xFF50, 0x0050}, {0xFF51, 0x0051}, {0xFF52, 0x0052}, {0xFF53, 0x0053}, {0xFF54, 0x0054},
    {0xFF55, 0x0055}, {0xFF56, 0x0056}, {0xFF57, 0x0057}, {0xFF58, 0x0058}, {0xFF59, 0x0059},
    {0xFF5A, 0x005A},
    // punctuation -> ASCII punctuation
    {0xFF01, 0x0021}, {0x201D, 0x0022}, {0xFF03, 0x0023}, {0xFF04, 0x0024}, {0xFF05, 0x0025},
    {0xFF06, 0x0026}, {0x2019, 0x0027}, {0xFF08, 0x0028}, {0xFF09, 0x0029}, {0xFF0A, 0x002A},
    {0xFF0B, 0x002B}, {0xFF0C, 0x002C}, {0xFF0D, 0x002D}, {0xFF0E, 0x002E}, {0xFF0F, 0x002F},
    {0xFF1A, 0x003A}, {0xFF1B, 0x003B}, {0xFF1C, 0x003C}, {0xFF1D, 0x003D}, {0xFF1E, 0x003E},
    {0xFF1F, 0x003F}, {0xFF20, 0x0040}, {0xFF3B, 0x005B}, {0xFFE5, 0x005C}, {0xFF3D, 0x005D},
    {0xFF3E, 0x005E}, {0xFF3F, 0x005F}, {0xFF40, 0x0060}, {0xFF5B, 0x007B}, {0xFF5C, 0x007C},
    {0xFF5D, 0x007D}, {0xFFE3, 0x007E},
};
// clang-format on

constexpr std::size_t kPairCount = sizeof(kNormalizePairs) / sizeof(kNormalizePairs[0]);
static_assert(kPairCount == 121);

// A unit maps by the first pair that names it; the table has no duplicate
// sources, which this check keeps true should anyone edit it.
constexpr bool SourcesAreUnique() {
  for (std::size_t i = 0; i < kPairCount; ++i)
    for (std::size_t j = i + 1; j < kPairCount; ++j)
      if (kNormalizePairs[i].Source == kNormalizePairs[j].Source) return false;
  return true;
}
static_assert(SourcesAreUnique());

// One entry per UTF-16 unit, derived from the pairs at compile time, so that
// normalising is a single load per unit.
using TNormalizeLookup = std::array<char16_t, 0x10000>;

constexpr TNormalizeLookup BuildNormalizeLookup() {
  TNormalizeLookup lookup{};
  for (std::size_t unit = 0; unit < lookup.size(); ++unit) lookup[unit] = char16_t(unit);
  for (const TNormalizePair& pair : kNormalizePairs) lookup[pair.Source] = pair.Target;
  return lookup;
}

constexpr TNormalizeLookup kNormalizeLookup = BuildNormalizeLookup();

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::u16string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit; (hit = text.find(from, start)) != std::u16string::npos;
       start = hit + from.size()) {
    result.append(text, start, hit - start);
    result.append(to);
  }
  result.append(text, start);
  text = std::move(result);
}

}  // namespace

std::u16string NormalizeText(std::u16string_view text) {
  std::u16string result(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) result[i] = kNormalizeLookup[text[i]];
  return result;
}

std::u16string UserTextAsData(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) {
    if (c == u'{' || c == u'}' || c == u'[' || c == u']') c = static_cast<char16_t>(c + 0xFEE0);
  }
  return result;
}

std::u16string BooleanToText(bool value) { return value ? u"True" : u"False"; }

bool TextToBoolean(std::u16string_view text) {
  if (NormalizeText(text) == u"TRUE") return true;
  int32_t number = 0;
  return TryTextToInteger(text, number) && number != 0;
}

int CountFields(std::u16string_view text, char16_t delimiter) {
  if (text.empty()) return 0;
  int count = 1;
  for (char16_t c : text)
    if (c == delimiter) ++count;
  return count;
}

std::u16string TakeField(std::u16string& text, char16_t delimiter) {
  const std::size_t at = text.find(delimiter);
  if (at == std::u16string::npos) {
    std::u16string field = std::move(text);
    text.clear();
    return field;
  }
  std::u16string field = text.substr(0, at);
  text.erase(0, at + 1);
  return field;
}

// The same field TakeField would cut on its index+1-th application, found
// without copying the text, so that a huge index costs one scan.
std::u16string GetField(std::u16string_view text, char16_t delimiter, int index) {
  if (index < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t at = text.find(delimiter, start);
    if (at == std::u16string_view::npos) return {};
    start = at + 1;
  }
  return std::u16string(text.substr(start, text.find(delimiter, start) - start));
}

std::u16string ExpandDigitWildcard(std::u16string_view pattern) {
  std::u16string result(pattern);
  ReplaceAll(result, u"#", u"[0-9]");
  ReplaceAll(result, u"\\[0-9]", u"#");
  return result;
}

std::u16string ReadFirstLineAndDelete(const std::u16string& path, size_t usableLength) {
  if (!platform::FileExists(path)) return {};
  // ReadLines throws before anything is deleted, so an unreadable result
  // file stays for a later attempt.
  const platform::TStringList lines = platform::ReadLines(path);
  std::u16string line = lines.empty() ? std::u16string() : platform::AnsiToUnicode(lines.front());
  if (line.size() <= usableLength) platform::DeleteFile(path);
  return line;
}

std::u16string LowerCaseAscii(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return result;
}

}  // namespace kiv
