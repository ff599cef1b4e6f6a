// Why an entry did or did not answer a turn, told from the turn's trace
// (Character/ThinkTrace.h) and the data sets as the turn left them: its
// set was not selected, or not asked because an earlier set answered (or
// the C draw went the other way); it is a marker; it answered; it was used
// up; an earlier group of its set had candidates (which); its condition
// expanded to a text that reads false; its pattern failed, and where (the
// literal the input lacks, or how far the pattern's own automaton followed
// the normalised input); or it was a candidate the draw passed over.
//
// Patterns are searched again, which is safe since a search changes
// nothing; conditions are never expanded again (they may have effects):
// their texts come from the trace. So the answers hold for the last turn
// only, before the next Think or reload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "EntryRef.h"
#include "Session.h"

namespace kiv::analysis {

// The entries of a set, whatever its kind: how many (markers included),
// which are "{PRIOR}" markers, and where each was read ("file:line", or
// "datab2 entry N" when no source was recorded).
size_t EntryCount(const kiv::TCharacter& Character, int DataSet);
bool IsMarkerEntry(const kiv::TCharacter& Character, TEntryRef Entry);
std::u16string EntryPlace(const kiv::TCharacter& Character, TEntryRef Entry);

// The entries read from File at Line. File is a path, or the end of one
// after a separator ("b.txt", "data/b.txt"); a file named in the lists of
// two sets gives an entry in each.
std::vector<TEntryRef> FindEntries(const kiv::TCharacter& Character, const std::u16string& File,
                                   uint32_t Line);

// The fate of Entry in Turn: the entry (file:line, set, group, pattern or
// condition), then why it did or did not answer. Turn is the character's
// last turn.
std::vector<std::u16string> WhyNot(const kiv::TCharacter& Character, const TTurnResult& Turn,
                                   TEntryRef Entry);

// The fate of every entry in Turn, one line each; a set that was not
// selected or not asked in one line.
std::vector<std::u16string> EveryFate(const kiv::TCharacter& Character, const TTurnResult& Turn);

// Each control condition the turn evaluated, in order, with the text it
// expanded to.
std::vector<std::u16string> ConditionLines(const kiv::TCharacter& Character,
                                           const kiv::TThinkTrace& Trace);

}  // namespace kiv::analysis
