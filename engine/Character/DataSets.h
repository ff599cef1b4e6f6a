// The eight knowledge data sets of a character, from one table: the kind of
// each, whether its entries are once-only, the character-file key that lists
// its data files, and its name in the author's tools. The loader, the Think
// pipeline and the author's analysis (kiv check's known keys, the trace, the
// tool's --flags) all read this table, so none of them can drift from the
// others.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>

namespace kiv {

// The data sets in the order Think offers an utterance to them (the two C
// sets last, one of them drawn); bit i of the data-set flags selects set i.
enum TDataSet { dsData01, dsData02, dsDataA1, dsDataA2, dsDataB1, dsDataB2, dsDataC1, dsDataC2 };

// The four kinds of knowledge data: control (Data/TessalData0.h), A, B and C
// (Data/TessalDataA.h ... TessalDataC.h).
enum class TDataKind { Control, A, B, C };

struct TDataSetRow {
  TDataSet Set;
  TDataKind Kind;
  bool Once;            // a chosen entry is used up
  const char16_t* Key;  // the character-file key that lists its data files
  const char* Name;     // the key in the tool's own text, as --flags and reports write it
};

inline constexpr std::array<TDataSetRow, 8> kDataSets = {{
    {dsData01, TDataKind::Control, true, u"data01", "data01"},
    {dsData02, TDataKind::Control, false, u"data02", "data02"},
    {dsDataA1, TDataKind::A, true, u"dataa1", "dataa1"},
    {dsDataA2, TDataKind::A, false, u"dataa2", "dataa2"},
    {dsDataB1, TDataKind::B, true, u"datab1", "datab1"},
    {dsDataB2, TDataKind::B, false, u"datab2", "datab2"},
    {dsDataC1, TDataKind::C, true, u"datac1", "datac1"},
    {dsDataC2, TDataKind::C, false, u"datac2", "datac2"},
}};

// The data sets chosen for one Think, bit i standing for kDataSets[i].
using DataSetSelection = std::bitset<kDataSets.size()>;

namespace data_sets_detail {
// Row i describes set i, and its name spells its key.
constexpr bool RowsAreInOrder() {
  for (size_t i = 0; i < kDataSets.size(); ++i) {
    const TDataSetRow& row = kDataSets[i];
    if (row.Set != static_cast<TDataSet>(i)) return false;
    size_t k = 0;
    for (; row.Key[k] != 0 || row.Name[k] != 0; ++k) {
      if (row.Key[k] != static_cast<char16_t>(row.Name[k])) return false;
    }
  }
  return true;
}
static_assert(RowsAreInOrder(), "kDataSets: row i is set i, its name spelling its key");
}  // namespace data_sets_detail

}  // namespace kiv
