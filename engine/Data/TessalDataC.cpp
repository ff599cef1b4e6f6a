// Data set C; see TessalDataC.h.
#include "Data/TessalDataC.h"

#include <algorithm>
#include <utility>

#include "Data/DataFile.h"
#include "Utils/Random.h"
#include "Utils/TextUtils.h"

namespace kiv {

TTessalDataC::TTessalDataC(bool Once, TExpandTagsEvent ExpandTags)
    : TTessalData(Once, std::move(ExpandTags)) {}

TTessalDataC::~TTessalDataC() = default;

void TTessalDataC::Prepare() {}

// Every line is an entry; only the markers compare in normalised form.
void TTessalDataC::LoadFromFile(const std::u16string& FileName) {
  LoadEntries(FileName, FData, [&](const TDataLines& data, const auto& add) {
    for (size_t i = 0; i < data.Lines.size(); ++i) {
      const std::u16string& line = data.Lines[i];
      // The normalised copy serves only to recognise the end line and the markers; an ordinary
      // answer is stored exactly as written.
      const std::u16string normalized = NormalizeText(line);
      if (normalized == kEndOfData) {
        static constexpr TFieldKind kKind{u"data set C", 0, 0, u"answer"};
        // Reading stops at the end line with or without diagnostics; they only add a check of what
        // follows it.
        if (Diagnostics() != nullptr) TLineCheck{Diagnostics(), FileName, kKind}.AfterEnd(data, i);
        return;
      }
      RecordSourceLine(static_cast<uint32_t>(data.FirstLine + i));
      const bool marker = normalized == kPrior;
      add(TDatumC{marker ? std::u16string(kPrior) : line}, marker);
    }
  });
}

void TTessalDataC::Clear() {
  TTessalData::Clear();
  FData.clear();
  FUnused.clear();  // counted afresh
}

void TTessalDataC::PutBack() {
  PutBackEntries(FData, [](const TDatumC& d) { return d.Answer == kPrior; });
  FUnused.clear();  // counted afresh
}

void TTessalDataC::EnsureCounts() {
  // The size alone is not enough: PutBack leaves it unchanged, and a Clear may be followed by a
  // load of equally many entries. An empty FUnused forces the recount in both cases.
  if (FCountedSize == FData.size() && !FUnused.empty()) return;
  FGroups.Clear();
  // Group 0 exists before any marker, so FUnused is never empty after this. Entries a, b, marker,
  // c with none used give the counts 2 and 1.
  FUnused.assign(1, 0);
  for (uint32_t i = 0; i < FData.size(); ++i) {
    if (FData[i].Answer == kPrior) {
      FGroups.AddMarker(i);
      FUnused.push_back(0);
    } else if (!FData[i].Used) {
      ++FUnused.back();
    }
  }
  FFirstOpen = 0;
  FCountedSize = FData.size();
}

std::u16string TTessalDataC::Answer(const std::u16string& /*Input*/) {
  if (FData.empty()) return {};
  EnsureCounts();
  // Groups before FFirstOpen never gain unused entries while the counts
  // stand: used entries stay used.
  while (FFirstOpen + 1 < FUnused.size() && FUnused[FFirstOpen] == 0) ++FFirstOpen;
  // The loop above stops at the last group at the latest, so the index is valid; a count of 0 here
  // means that no group has anything left.
  const uint32_t count = FUnused[FFirstOpen];
  if (count == 0) return {};
  Randomize();
  const auto drawn = static_cast<uint32_t>(RandomInt(static_cast<int32_t>(count)));
  return Take(NthUnused(FFirstOpen, drawn), FFirstOpen);
}

uint32_t TTessalDataC::NthUnused(uint32_t Group, uint32_t N) const {
  const uint32_t begin = FGroups.Begin(Group);
  const uint32_t end = std::min(FGroups.End(Group), static_cast<uint32_t>(FData.size()));
  // A count equal to the width of the group means no gaps, so the drawn entry is found without a
  // scan.
  if (end - begin == FUnused[Group]) return begin + N;  // nothing used yet
  uint32_t i = begin;
  // The loop has no end test and relies on N being below FUnused[Group]. With entries 4, 5 and 6,
  // entry 5 used and N = 1, it passes 4, skips 5 and returns 6.
  for (;; ++i) {
    if (FData[i].Used) continue;
    if (N == 0) return i;
    --N;
  }
}

std::u16string TTessalDataC::TEST_Take(uint32_t Index) {
  // The group bounds and counts must be current before GroupOf and Take read them, as no Answer
  // may have run yet.
  EnsureCounts();
  return Take(Index, FGroups.GroupOf(Index));
}

std::u16string TTessalDataC::Take(uint32_t Index, uint32_t Group) {
  // Noted before the count drops, so the choice is reported with the number of entries it was
  // drawn from.
  NoteChoice(Index, Group, static_cast<int32_t>(FUnused[Group]));
  // FUnused must stay in step with the Used flags, because NthUnused trusts it both for its
  // shortcut and for ending its scan.
  if (Once()) --FUnused[Group];
  return TTessalData::Take(FData[Index]);
}

}  // namespace kiv
