// The data-set base: what the four kinds of knowledge data share.
//
// A data set holds entries in load order, grouped into priority groups by
// "{PRIOR}" marker entries. Answer walks the groups in order; the first group
// with a candidate (an entry not yet used that matches by the kind's rule)
// gives one candidate at random. In a once-only set (FOnce) the chosen entry
// is used up. FAvailable counts the entries that are neither markers nor used.
//
// The data file frame (LoadFromFile): code page 932 lines, optionally
// enciphered (first line "encrypted..."), split into fields as comma text
// (kind C: the whole line), short lines skipped, "{ENDOFDATA}" ending the
// file and "{PRIOR}" making a marker, both after normalisation.
//
// Each kind keeps its entries in a public FData array for reading; callers
// never change it (the pattern kinds index it, kind C counts its groups).
// Clear empties the entries of every kind, kind C included, so that
// FAvailable always counts what the set can still answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Data/SourceMap.h"
#include "Utils/Diagnostics.h"

namespace kiv {

// Which entry an Answer call chose, for tools that trace a conversation.
struct TChoice {
  int32_t Entry = -1;       // index into FData; -1 when nothing was chosen
  uint32_t Group = 0;       // 0-based priority group of the entry
  uint32_t Candidates = 0;  // candidates the group held
};

// The character's ExpandScript, through which control entries evaluate their
// conditions.
using TExpandTagsEvent = std::function<std::u16string(const std::u16string&)>;

class TTessalData {
 public:
  // Create(Once, ExpandTags): no entries, FAvailable 0.
  TTessalData(bool Once, TExpandTagsEvent ExpandTags);
  virtual ~TTessalData();
  TTessalData(const TTessalData&) = delete;
  TTessalData& operator=(const TTessalData&) = delete;

  // The virtual operations, in their slot order (the constructor stands in
  // for the virtual constructor between Prepare and LoadFromFile).
  virtual void Prepare() = 0;
  // Appends the entries of one data file; a missing file changes nothing.
  // Throws kiv::EFileError when the file exists but cannot be read.
  virtual void LoadFromFile(const std::u16string& FileName) = 0;
  virtual void Clear();
  // Input is the normalised utterance. The result is the chosen entry's
  // answer as written in the file, or the empty text.
  virtual std::u16string Answer(const std::u16string& Input) = 0;

  int32_t FAvailable = 0;
  TExpandTagsEvent FExpandTags;
  bool FOnce;

  // Observers for authoring tools, null unless a tool sets them (the
  // exports never do). FDiagnostics hears about every file loaded while it
  // is set; FChoice receives each Answer's choice.
  TDiagnosticsSink* FDiagnostics = nullptr;
  TChoice* FChoice = nullptr;
  // The file and line of every entry, markers included.
  TSourceMap FSources;

 protected:
  // Block size of the answer lists: candidates are few, and a list sized to
  // the whole set would cost more than the search at large sizes.
  static constexpr int32_t kAnswerGrowBy = 16;

  // The chosen entry is used up in a once-only set.
  void UseUp(bool& Used);
  // Tells FChoice, when set, what Answer chose.
  void NoteChoice(uint32_t Entry, uint32_t Group, int32_t Candidates) {
    if (FChoice != nullptr)
      *FChoice = {static_cast<int32_t>(Entry), Group, static_cast<uint32_t>(Candidates)};
  }
};

}  // namespace kiv
