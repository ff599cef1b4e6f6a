// Which entries of a character answered over a suite of conversations
// (transcripts played by kiv replay): counted per entry from each turn's
// trace, summed per data set and per data file, and written as an lcov
// tracefile (one record per data file, one DA line per entry with the
// times it answered) that genhtml draws over the data files.
//
// An entry answered when Think took it: the entry of the set that gave
// the turn's answer. Markers are not entries. Every transcript loads the
// same character afresh, so an entry is known by its set and index.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Session.h"

namespace kiv::analysis {

class TCoverage {
 public:
  struct TTally {
    std::u16string Name;  // "datab2", or the data file's path
    size_t Entries = 0;
    size_t Answered = 0;  // answered at least once
  };

  // Counts the entry that answered Turn. The first turn noted reads the
  // entries of Character.
  void Note(const TTurnResult& Turn, const kiv::TCharacter& Character);

  // False until a turn was noted.
  bool Started() const { return FStarted; }
  TTally Total() const;
  // The sets and the files that hold entries, in set order and in the
  // order the files were loaded.
  std::vector<TTally> BySet() const;
  std::vector<TTally> ByFile() const;
  // "file:line (datab2)" of each entry that never answered, in set order.
  std::vector<std::u16string> NeverAnswered() const;
  // The lcov tracefile, UTF-8 (paths as the character names its files).
  std::string Lcov() const;

 private:
  struct TEntry {
    int DataSet = 0;
    std::u16string File;  // empty when no source was recorded
    uint32_t Line = 0;
    std::u16string Place;
    size_t Count = 0;
  };

  void ReadEntries(const kiv::TCharacter& Character);

  bool FStarted = false;
  std::vector<TEntry> FEntries;
  // Per set, the index in FEntries of each of its entries; SIZE_MAX for a
  // marker.
  std::array<std::vector<size_t>, 8> FSlots;
};

}  // namespace kiv::analysis
