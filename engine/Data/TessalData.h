// The data-set base: what the four kinds of knowledge data share.
//
// A data set holds entries in load order, grouped into priority groups by
// "{PRIOR}" marker entries. Answer walks the groups in order; the first group
// with a candidate (an entry not yet used that matches by the kind's rule)
// gives one candidate at random. In a once-only set (FOnce, read through
// Once()) the chosen entry is used up. FAvailable, read through Available(),
// counts the entries that are neither markers nor used; it is private to the
// base, which alone changes it.
//
// The data file frame (LoadFromFile): code page 932 lines, optionally
// enciphered (first line "encrypted..."), split into fields as comma text
// (kind C: the whole line), short lines skipped, "{ENDOFDATA}" ending the
// file and "{PRIOR}" making a marker, both after normalisation.
//
// Each kind keeps its entries in a private FData array, read through Data();
// only the set changes it (the pattern kinds index it, kind C counts its
// groups).
// Clear empties the entries of every kind, kind C included, so that
// FAvailable always counts what the set can still answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Data/DataFile.h"
#include "Data/SourceMap.h"
#include "Utils/AnswerList.h"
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

  // The entries the set can still answer: neither markers nor used up. Read
  // by the character loader (a character whose sets all have none is
  // rejected) and by Think (to weigh the two C sets).
  int32_t Available() const { return FAvailable; }
  // True in a once-only set, where a chosen entry is used up.
  bool Once() const { return FOnce; }

  // Observers for authoring tools, null unless a tool sets them (the
  // exports never do). The diagnostics sink hears about every file loaded
  // while it is set; the choice observer receives each Answer's choice.
  void SetDiagnostics(TDiagnosticsSink* Sink) { FDiagnostics = Sink; }
  void SetChoiceObserver(TChoice* Choice) { FChoice = Choice; }
  const TChoice* ChoiceObserver() const { return FChoice; }
  // The file and line of every entry, markers included.
  const TSourceMap& Sources() const { return FSources; }

 protected:
  TDiagnosticsSink* Diagnostics() const { return FDiagnostics; }
  // Records the file line of the entry stored next, for a kind that walks
  // its lines itself.
  void RecordSourceLine(uint32_t Line) { FSources.Add(Line); }

  // Block size of the answer lists: candidates are few, and a list sized to
  // the whole set would cost more than the search at large sizes.
  static constexpr int32_t kAnswerGrowBy = 16;

  // FExpandTags(Text): the condition evaluator the set was created with.
  std::u16string ExpandTags(const std::u16string& Text) const { return FExpandTags(Text); }
  // The chosen entry is used up in a once-only set.
  void UseUp(bool& Used);
  // Tells FChoice, when set, what Answer chose.
  void NoteChoice(uint32_t Entry, uint32_t Group, int32_t Candidates) {
    if (FChoice != nullptr)
      *FChoice = {static_cast<int32_t>(Entry), Group, static_cast<uint32_t>(Candidates)};
  }

  // The load every kind shares: reads the file (nothing when it does not
  // exist), lets Walk(data, Add) turn its lines into entries, recording each
  // entry's source line in FSources, and calls Prepare. Add(Datum, IsMarker)
  // appends one entry and counts it in FAvailable unless it is a marker. The
  // entries stored before a failure stay, and Prepare runs all the same.
  template <class Datum, class WalkLines>
  void LoadEntries(const std::u16string& FileName, std::vector<Datum>& Data, WalkLines Walk) {
    const auto data = ReadDataFile(FileName, FDiagnostics);
    if (!data) return;
    Data.reserve(Data.size() + data->Lines.size());
    FSources.BeginFile(FileName);
    const auto add = [&](Datum datum, bool marker) {
      if (!marker) ++FAvailable;
      Data.push_back(std::move(datum));
    };
    try {
      Walk(*data, add);
    } catch (...) {
      Data.shrink_to_fit();
      FSources.Finish();
      Prepare();
      throw;
    }
    Data.shrink_to_fit();
    FSources.Finish();
    Prepare();
  }

  // The same for the comma-text kinds: Make(first, fields) builds the entry
  // of one line (see ForEachFieldLine), a marker when first is "{PRIOR}".
  template <class Datum, class MakeDatum>
  void LoadFieldEntries(const std::u16string& FileName, std::vector<Datum>& Data,
                        const TFieldKind& Kind, MakeDatum Make) {
    const TLineCheck check{FDiagnostics, FileName, Kind};
    LoadEntries(FileName, Data, [&](const TDataLines& data, const auto& add) {
      ForEachFieldLine(data, Kind, FSources, FDiagnostics != nullptr ? &check : nullptr,
                       [&](std::u16string first, std::vector<std::u16string>& fields) {
                         const bool marker = first == kPrior;
                         add(Make(std::move(first), fields), marker);
                       });
    });
  }

  // Every entry unused again and the available count as the loads left it;
  // Marker(datum) tells the markers, which never count.
  template <class Datum, class IsMarker>
  void PutBackEntries(std::vector<Datum>& Data, IsMarker Marker) {
    int32_t available = 0;
    for (Datum& datum : Data) {
      datum.Used = false;
      if (!Marker(datum)) ++available;
    }
    FAvailable = available;
  }

  // The answer of the chosen entry, which is used up in a once-only set.
  template <class Datum>
  std::u16string Take(Datum& Chosen) {
    UseUp(Chosen.Used);
    return Chosen.Answer;
  }
  // The answer of the entry List draws; the empty text when List is empty.
  // GroupOf(index) names the entry's priority group, asked only while a tool
  // traces the choice.
  template <class Datum, class GroupOfEntry>
  std::u16string Take(std::vector<Datum>& Data, TAnswerList& List, GroupOfEntry GroupOf) {
    if (List.Count() == 0) return {};
    const uint32_t index = List.Choose();
    if (FChoice != nullptr) NoteChoice(index, GroupOf(index), List.Count());
    return Take(Data[index]);
  }

 private:
  // Changed only by the loads (LoadEntries), UseUp, PutBackEntries and
  // Clear, so that it always counts what the set can still answer.
  int32_t FAvailable = 0;
  TDiagnosticsSink* FDiagnostics = nullptr;
  TChoice* FChoice = nullptr;
  TSourceMap FSources;
  TExpandTagsEvent FExpandTags;
  bool FOnce;
};

}  // namespace kiv
