// The small pieces of logic the exports own: the mapping of Think's data-set
// flags, the key/value split of SetProperty, and the property keys of
// GetProperty and SetProperty.
//
// Keys are compared exactly (case matters), except the part after
// "characterfile.", which the character file looks up without regard to
// case. Nothing here throws for a key or a value a host sends.
//
// "user.birthday" is set only from a value of exactly 10 characters in the
// form yyyy/mm/dd (four digits, a separator, two digits, a separator, two
// digits); "-" and "." are accepted as separators as well, the same one
// twice, since a host may format dates either way. The value must name a
// calendar date; its time of day is 0. Any other value changes nothing.
//
// The four profile texts ("user.myoji", "user.namae", "user.handlename",
// "user.nickname") are what a user typed, so they are kept as data
// (UserTextAsData, Utils/TextUtils.h): their braces and square brackets are
// stored, and read back, in their full-width forms. "operatemessage" reads
// the normalised, marked utterance with the user's part likewise as data:
// its braces and square brackets full-width, the markers («{NOTHINGSAID}»,
// «{REPEATED}») as the engine writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Character/Character.h"

namespace kiv {

// Bit i of Flags selects data set i (data01 ... datac2); bits 8 to 31 are
// ignored.
DataSetSelection MapDataSetFlags(int32_t Flags);

// Splits at the first comma: Key before it, Value after it (later commas
// belong to the value). Without a comma, Key is the whole text and Value
// empty.
void SplitKeyValue(const std::u16string& Text, std::u16string& Key, std::u16string& Value);

// The value of a property, or nothing when the key is not recognised.
std::optional<std::u16string> ReadProperty(const TCharacter& Character, const std::u16string& Key);

// Applies a property; true when a field was changed. An unknown or read-only
// key, or a value the key does not take, changes nothing.
bool WriteProperty(TCharacter& Character, const std::u16string& Key, const std::u16string& Value);

}  // namespace kiv
