// One loaded character: its character file, its eight knowledge data sets,
// the user profile, its variables and the short memory of the conversation.
//
// A character exists only fully built: construction either completes or
// releases everything it built and throws (ETessalInvalidCharacter with one of
// its four messages, or the error of a part it called). Characters are
// created only by LoadCharacter and destroyed only by the registry.
//
// Choices of this engine:
//  - The variables file holds one value per line, so a text variable is
//    written with every character below 32 (line breaks, tabs, ...) as a
//    blank: no value can ever shift the lines after it, and the cipher never
//    meets a byte it cannot take back.
//  - When the variables file cannot be written at destruction, the error is
//    swallowed: the character is released all the same, and the previous
//    file stays as it was (files are replaced only once the new content is
//    complete).
//  - "version" is read as a decimal integer text (leading blanks and a sign
//    allowed): "210", "0210" and "+210" pass; "209", "2.10", "210 ", the
//    hexadecimal "$D2" and the empty text do not.
//  - The variables file is keyed with the name as it is written into the
//    header, control characters as blanks, so a name holding a tab still
//    gives a file that deciphers with the key its header carries.
//  - A number line beyond the range of a double (a finite number text such
//    as «1.79769313486232E308», which the engine itself writes for the
//    largest double, or «-1E400») reads as the largest finite double of its
//    sign, so every value the engine writes reads back; a line that is not a
//    number text leaves its slot at 0.
//  - The variables file is never one of the files the character is read
//    from: when its path names the character file or one of the data files
//    that were loaded (compared as files, so links and other spellings of
//    the path count), the character is loaded without persistence. It then
//    neither reads nor writes a variables file (its variables start cleared
//    and are lost at release), FKeepsVariables is false and FLoadWarnings
//    says why. Writing there would destroy the character's own files.
//  - Nor is the variables file ever a device, a pipe, a socket or a loop of
//    links (links followed; a link to /dev/null is a common way to switch
//    persistence off): the character is then loaded without persistence in
//    the same way, and nothing is written or created over it. A folder of
//    that name fails the load, as a file that cannot be written does.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Character/DataSets.h"
#include "Character/Script/CharacterState.h"
#include "Character/ThinkTrace.h"
#include "Data/TessalData0.h"
#include "Data/TessalDataA.h"
#include "Data/TessalDataB.h"
#include "Data/TessalDataC.h"
#include "Utils/CharacterFile.h"
#include "Utils/Diagnostics.h"
#include "platform/TextFile.h"

namespace kiv {

class TCharacter : public TCharacterState {
 public:
  // Builds the character from the character file at Path. Diagnostics,
  // when given (only authoring tools give one), hears the exact reason of a
  // failure before the exception leaves, every data file a list names that
  // does not exist, and what the data sets' loaders report (DataFile.h).
  explicit TCharacter(const std::u16string& Path, TDiagnosticsSink* Diagnostics = nullptr);
  // Writes the variables file (when the character has a name), then releases
  // the character file, the watcher and the eight data sets.
  ~TCharacter() override;

  // Answers one utterance from the selected data sets; tags are not expanded.
  std::u16string ThinkCore(const std::u16string& Input, DataSetSelection Selection);
  // Expands the TessalScript tags of Text for this character.
  std::u16string ExpandScript(const std::u16string& Text);

  // The persistent variables file (slots 50 to 99), enciphered with FName.
  void SaveVariables();
  void LoadVariables();
  // Writes the variables file now as the release would, but passes a failure
  // on (EFileError) where the release swallows it; the release then writes
  // nothing more. For tools that tell their user the variables were lost.
  void SaveVariablesBeforeRelease();

  // The name in the character file ("name"); keys the variables file.
  const std::u16string& Name() const { return FName; }
  // The path the character was loaded from.
  const std::u16string& FileName() const { return FFileName; }
  // The character file, for reading its values.
  const TCharacterFile& CharacterFile() const { return *FCharacterFile; }
  // One of the eight data sets, for reading.
  const TTessalData& DataSet(TDataSet Which) const;
  // The same as its kind, for reading its entries: Data0 takes dsData01 and
  // dsData02, DataA dsDataA1 and dsDataA2, and so on. Throws
  // std::invalid_argument when Which is a set of another kind.
  const TTessalData0& Data0(TDataSet Which) const;
  const TTessalDataA& DataA(TDataSet Which) const;
  const TTessalDataB& DataB(TDataSet Which) const;
  const TTessalDataC& DataC(TDataSet Which) const;

  // False when the character keeps no variables file (see above).
  bool KeepsVariables() const { return FKeepsVariables; }
  // What went wrong at load without stopping it, one English text each, for
  // a host's or a tool's diagnostics; nothing reads them inside the engine.
  const std::vector<std::string>& LoadWarnings() const { return FLoadWarnings; }
  static constexpr const char* kVariablesFileIsASourceWarning =
      "variables file is the character file or one of its data files; variables are not kept";

  // The eight sets in TDataSet order, for reading (tools read where each
  // entry came from, Sources()).
  std::array<const TTessalData*, kDataSets.size()> DataSets() const;
  // Hears every ThinkCore when set; null unless a tool sets it.
  void SetTraceSink(TTraceSink* Sink) { FTraceSink = Sink; }

  // Test hook: forgets the name, so that destroying the character writes no
  // variables file.
  void TEST_ForgetName() { FName.clear(); }
  // Test hook: puts the data sets back as they were after loading, for a
  // fuzzer that replays every input on the same character: no entry used,
  // every set's available count as at load, no last answer.
  void TEST_PutBackDataSets();

 private:
  // The eight data sets in TDataSet order, each of the kind kDataSets gives
  // it, built at load and owned by the character; the engine itself reaches
  // them only through ThinkCore, tools and tests through the accessors above.
  std::array<std::unique_ptr<TTessalData>, kDataSets.size()> FDataSets;

  std::unique_ptr<TCharacterFile> FCharacterFile;
  std::u16string FName;
  std::u16string FFileName;
  // False when the character keeps no variables file (see above).
  bool FKeepsVariables = true;
  // The release's write was done already (SaveVariablesBeforeRelease).
  bool FSavedForRelease = false;
  // What went wrong at load without stopping it, one English text each, for
  // a host's or a tool's diagnostics; nothing reads them inside the engine.
  std::vector<std::string> FLoadWarnings;

  void LoadDataSet(TTessalData& DataSet, const std::u16string& Key, TDiagnosticsSink* Diagnostics);
  // A set of kind A (the context sets), to change; Think keeps their last
  // answer.
  TTessalDataA& ContextSet(TDataSet Which);
  std::u16string VariablesFileName() const;
  bool VariablesFileIsASource() const;
  platform::TStringList ReadVariablesFile();

  TTraceSink* FTraceSink = nullptr;
  std::vector<std::u16string> FLoadedFiles;  // data files read at load
  std::u16string FLastInputAsTyped;          // for the repetition test
};

}  // namespace kiv
