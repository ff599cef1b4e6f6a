// Entries answered over a suite of conversations; see Coverage.h.
#include "Coverage.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "Text.h"
#include "WhyNot.h"
#include "platform/Path.h"

namespace kiv::analysis {

// Fills FEntries set by set and gives each index of a set one slot, so that a trace's entry number
// can be looked up directly.
void TCoverage::ReadEntries(const kiv::TCharacter& Character) {
  for (int set = kiv::dsData01; set <= kiv::dsDataC2; ++set) {
    const auto& sources = Character.DataSet(static_cast<kiv::TDataSet>(set)).Sources();
    const size_t count = EntryCount(Character, set);
    std::vector<size_t>& slots = FSlots[static_cast<size_t>(set)];
    for (uint32_t i = 0; i < count; ++i) {
      if (IsMarkerEntry(Character, {set, i})) {
        // A marker still takes a slot; without it the entries after it would be counted one place
        // off.
        slots.push_back(SIZE_MAX);
        continue;
      }
      const auto source = sources.SourceOf(i);
      // The slot is taken before the push, when the size is the index the new entry will get.
      slots.push_back(FEntries.size());
      FEntries.push_back({set, source.File != nullptr ? *source.File : std::u16string(),
                          source.Line, EntryPlace(Character, {set, i}), 0});
    }
  }
  FStarted = true;
}

void TCoverage::Note(const TTurnResult& Turn, const kiv::TCharacter& Character) {
  // Done before the trace is looked at, so a suite whose turns all go unanswered still lists its
  // entries.
  if (!FStarted) ReadEntries(Character);
  if (!Turn.Trace || Turn.Trace->DataSet < 0) return;
  const auto& slots = FSlots[static_cast<size_t>(Turn.Trace->DataSet)];
  // Unsigned, so a negative number would become huge and fail the bound check below.
  const auto entry = static_cast<size_t>(Turn.Trace->Choice.Entry);
  if (entry < slots.size() && slots[entry] != SIZE_MAX) ++FEntries[slots[entry]].Count;
}

TCoverage::TTally TCoverage::Total() const {
  TTally total{u"all", FEntries.size(), 0};
  // Counts entries, not answers: counts of 0, 3 and 1 make 2 answered of 3.
  for (const TEntry& e : FEntries) total.Answered += e.Count > 0 ? 1 : 0;
  return total;
}

std::vector<TCoverage::TTally> TCoverage::BySet() const {
  std::vector<TTally> sets;
  for (const TEntry& e : FEntries) {
    const std::u16string name = DataSetName(e.DataSet);
    // Comparing with the last tally alone is enough because ReadEntries stores the entries of a
    // set side by side.
    if (sets.empty() || sets.back().Name != name) sets.push_back({name, 0, 0});
    ++sets.back().Entries;
    sets.back().Answered += e.Count > 0 ? 1 : 0;
  }
  return sets;
}

std::vector<TCoverage::TTally> TCoverage::ByFile() const {
  std::vector<TTally> files;
  for (const TEntry& e : FEntries) {
    const std::u16string name =
        e.File.empty() ? u"(no file)" : FromUtf8(kiv::platform::ToNativePath(e.File));
    // Searches all the tallies, since a file can come up again in a later set; new ones go at the
    // end to keep first-seen order.
    auto at =
        std::find_if(files.begin(), files.end(), [&](const TTally& t) { return t.Name == name; });
    if (at == files.end()) at = files.insert(files.end(), {name, 0, 0});
    ++at->Entries;
    at->Answered += e.Count > 0 ? 1 : 0;
  }
  return files;
}

std::vector<std::u16string> TCoverage::NeverAnswered() const {
  std::vector<std::u16string> places;
  for (const TEntry& e : FEntries) {
    if (e.Count == 0) places.push_back(e.Place + u" (" + DataSetName(e.DataSet) + u")");
  }
  return places;
}

// A file listed in two sets holds an entry of each at one line: the line
// counts the answers of both.
std::string TCoverage::Lcov() const {
  std::map<std::u16string, std::map<uint32_t, size_t>> files;
  // The map sorts by path, so the order of first appearance is kept apart.
  std::vector<std::u16string> order;
  for (const TEntry& e : FEntries) {
    if (e.File.empty()) continue;
    if (!files.contains(e.File)) order.push_back(e.File);
    files[e.File][e.Line] += e.Count;
  }
  std::string out;
  for (const std::u16string& file : order) {
    out += "TN:\nSF:" + kiv::platform::ToNativePath(file) + "\n";
    size_t hit = 0;
    for (const auto& [line, count] : files[file]) {
      out += "DA:" + std::to_string(line) + "," + std::to_string(count) + "\n";
      hit += count > 0 ? 1 : 0;
    }
    out += "LF:" + std::to_string(files[file].size()) + "\nLH:" + std::to_string(hit) +
           "\nend_of_record\n";
  }
  return out;
}

}  // namespace kiv::analysis
