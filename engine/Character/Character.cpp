#include "Character/Character.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "Character/Script/Entrust.h"
#include "Character/Script/ExpandScript.h"
#include "Data/DataFile.h"
#include "Errors.h"
#include "Utils/CommaText.h"
#include "Utils/NumberText.h"
#include "platform/Clock.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace kiv {

namespace {

constexpr int32_t kLowestVersion = 210;

// The "version" value as a number; 0 when it is not a decimal integer. The
// engine's integer texts also take hexadecimal forms ("$D2", "0xD2"), which
// are no version numbers, so only blanks, a sign and digits may appear.
// What stands where the variables file belongs when that is something no
// file may replace (a link to /dev/null is a common way to switch persistence
// off); null when a file is there or may be made there. A folder is left to
// the first write, which fails the load: it is a mistake in the character's
// folder, not a way to keep no variables.
const char* NoVariablesFileThere(const std::u16string& Path) {
  switch (platform::KindOfFile(Path)) {
    case platform::TFileKind::Missing:
    case platform::TFileKind::Regular:
    case platform::TFileKind::Folder:
      return nullptr;
    case platform::TFileKind::Device:
      return "a device";
    case platform::TFileKind::Pipe:
      return "a pipe";
    case platform::TFileKind::Socket:
      return "a socket";
    case platform::TFileKind::LinkLoop:
      return "a loop of symbolic links";
  }
  return nullptr;
}

int32_t VersionOf(const TCharacterFile& File) {
  const std::u16string text = File.ReadValue(u"version");
  const std::size_t first = text.find_first_not_of(u" +-");
  if (first == std::u16string::npos ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                   [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return 0;
  }
  int32_t version = 0;
  if (!TryTextToInteger(text, version)) return 0;
  return version;
}

}  // namespace

TCharacter::TCharacter(const std::u16string& Path, TDiagnosticsSink* Diagnostics) {
  // With a sink, the exact reason goes out before the fixed message.
  const auto fail = [&](int32_t Line, const std::u16string& Why, const char* Message) {
    if (Diagnostics != nullptr) Diagnostics->Report({Path, Line, TSeverity::Error, Why});
    throw ETessalInvalidCharacter(Message);
  };
  if (!platform::FileExists(Path)) {
    fail(0, u"the character file does not exist", "characterfile is not found");
  }
  if (Diagnostics != nullptr) CheckFileEncoding(Diagnostics, Path, platform::ReadLines(Path), 1);
  if (!IsCharacterFile(Path)) {
    fail(0, u"not a character file: \"name\" and \"folder\" are both empty or missing",
         "characterfile is invalid");
  }
  FCharacterFile = std::make_unique<TCharacterFile>(Path);
  if (VersionOf(*FCharacterFile) < kLowestVersion) {
    const int32_t line = FCharacterFile->LineOf(u"version");
    fail(line == 0 ? 0 : line + 1,
         line == 0 ? u"\"version\" is missing; a character needs version 210 or more"
                   : u"\"version\" is \"" + FCharacterFile->ReadValue(u"version") +
                         u"\"; a character needs a whole number of 210 or more",
         "character is not supported in this version");
  }
  FFileName = Path;
  FDataFolder = FCharacterFile->DataFolder();

  TExpandTagsEvent expand = [this](const std::u16string& Text) { return ExpandScript(Text); };
  FData01 = std::make_unique<TTessalData0>(true, expand);
  FData02 = std::make_unique<TTessalData0>(false, expand);
  FDataA1 = std::make_unique<TTessalDataA>(true, expand);
  FDataA2 = std::make_unique<TTessalDataA>(false, expand);
  FDataB1 = std::make_unique<TTessalDataB>(true, expand);
  FDataB2 = std::make_unique<TTessalDataB>(false, expand);
  FDataC1 = std::make_unique<TTessalDataC>(true, expand);
  FDataC2 = std::make_unique<TTessalDataC>(false, expand);

  const std::pair<TTessalData*, const char16_t*> lists[] = {
      {FData01.get(), u"data01"}, {FData02.get(), u"data02"}, {FDataA1.get(), u"dataa1"},
      {FDataA2.get(), u"dataa2"}, {FDataB1.get(), u"datab1"}, {FDataB2.get(), u"datab2"},
      {FDataC1.get(), u"datac1"}, {FDataC2.get(), u"datac2"}};
  for (const auto& [dataSet, key] : lists) LoadDataSet(*dataSet, key, Diagnostics);
  // std::none_of, not the ranges form: the WebAssembly build's C++ library
  // has no ranges algorithms yet.
  if (std::none_of(std::begin(lists), std::end(lists),
                   [](const auto& entry) { return entry.first->Available() > 0; })) {
    fail(0,
         u"no data set has an entry: every data list (data01 ... datac2) is empty or names no "
         u"existing file with an entry",
         "character contains no data");
  }

  if (VariablesFileIsASource()) {
    FKeepsVariables = false;
    FLoadWarnings.emplace_back(VariablesFileIsASourceWarning);
  } else if (const char* what = NoVariablesFileThere(VariablesFileName())) {
    FKeepsVariables = false;
    FLoadWarnings.push_back(std::string("variables file is ") + what +
                            ", not a regular file; variables are not kept");
  }
  // The first variables file is written before the name is known, so it
  // carries no key; the character rewrites it keyed with its name when it
  // goes.
  if (!platform::FileExists(VariablesFileName())) SaveVariables();
  FName = FCharacterFile->ReadValue(u"name");
  LoadVariables();
  FLoadTime = platform::NowLocal();
}

TCharacter::~TCharacter() {
  if (!FName.empty() && !FSavedForRelease) {
    try {
      SaveVariables();
    } catch (...) {
      // Nobody is left to tell: the character goes all the same, and the
      // previous variables file stays as it was (it is replaced only once the
      // new one is complete).
    }
  }
  FCharacterFile.reset();
  DisposeEntrust();
  FData01.reset();
  FData02.reset();
  FDataA1.reset();
  FDataA2.reset();
  FDataB1.reset();
  FDataB2.reset();
  FDataC1.reset();
  FDataC2.reset();
}

void TCharacter::LoadDataSet(TTessalData& DataSet, const std::u16string& Key,
                             TDiagnosticsSink* Diagnostics) {
  DataSet.FDiagnostics = Diagnostics;
  for (const std::u16string& item : SplitCommaText(FCharacterFile->ReadValue(Key))) {
    std::u16string path = FDataFolder + item;
    if (platform::FileExists(path)) {
      try {
        DataSet.LoadFromFile(path);
        FLoadedFiles.push_back(path);
      } catch (...) {
        DataSet.FDiagnostics = nullptr;
        throw;
      }
    } else if (Diagnostics != nullptr) {
      Diagnostics->Report(
          {FFileName, FCharacterFile->LineOf(Key) + 1, TSeverity::Error,
           u"\"" + Key + u"\" names \"" + item + u"\", which does not exist (" + path + u")"});
    }
  }
  DataSet.FDiagnostics = nullptr;
}

std::array<TTessalData*, 8> TCharacter::DataSets() const {
  return {FData01.get(), FData02.get(), FDataA1.get(), FDataA2.get(),
          FDataB1.get(), FDataB2.get(), FDataC1.get(), FDataC2.get()};
}

bool TCharacter::VariablesFileIsASource() const {
  const std::u16string variables = VariablesFileName();
  return platform::SameFile(variables, FFileName) ||
         std::any_of(FLoadedFiles.begin(), FLoadedFiles.end(),
                     [&variables](const std::u16string& file) {
                       return platform::SameFile(variables, file);
                     });
}

std::u16string TCharacter::ExpandScript(const std::u16string& Text) {
  return ::kiv::ExpandScript(*this, Text);
}

const TTessalData& TCharacter::DataSet(TDataSet Which) const {
  const TTessalData* const sets[] = {FData01.get(), FData02.get(), FDataA1.get(), FDataA2.get(),
                                     FDataB1.get(), FDataB2.get(), FDataC1.get(), FDataC2.get()};
  return *sets[Which];
}

namespace {

// First when Which is the first set of a kind, Second when it is the second;
// anything else is a set of another kind.
template <class TSet>
const TSet& OfKind(TDataSet Which, TDataSet FirstSet, const std::unique_ptr<TSet>& First,
                   const std::unique_ptr<TSet>& Second) {
  if (Which == FirstSet) return *First;
  if (Which == FirstSet + 1) return *Second;
  throw std::invalid_argument("data set of another kind");
}

// Every entry unused again and the count of available entries as a load
// leaves it.
template <class TSet, class IsMarker>
void PutBack(TSet& Set, IsMarker Marker) {
  int32_t available = 0;
  for (auto& datum : Set.TEST_Data()) {
    datum.Used = false;
    if (!Marker(datum)) ++available;
  }
  Set.TEST_SetAvailable(available);
}

}  // namespace

const TTessalData0& TCharacter::Data0(TDataSet Which) const {
  return OfKind(Which, dsData01, FData01, FData02);
}
const TTessalDataA& TCharacter::DataA(TDataSet Which) const {
  return OfKind(Which, dsDataA1, FDataA1, FDataA2);
}
const TTessalDataB& TCharacter::DataB(TDataSet Which) const {
  return OfKind(Which, dsDataB1, FDataB1, FDataB2);
}
const TTessalDataC& TCharacter::DataC(TDataSet Which) const {
  return OfKind(Which, dsDataC1, FDataC1, FDataC2);
}

void TCharacter::TEST_PutBackDataSets() {
  for (auto* set : {FData01.get(), FData02.get()}) {
    PutBack(*set, [](const TDatum0& d) { return d.Condition == kPrior; });
  }
  for (auto* set : {FDataA1.get(), FDataA2.get()}) {
    PutBack(*set, [](const TDatumA& d) { return d.LastPattern == kPrior; });
    set->SetLastAnswer(u"");
  }
  for (auto* set : {FDataB1.get(), FDataB2.get()}) {
    PutBack(*set, [](const TDatumB& d) { return d.InputPattern == kPrior; });
  }
  for (auto* set : {FDataC1.get(), FDataC2.get()}) {
    PutBack(*set, [](const TDatumC& d) { return d.Answer == kPrior; });
  }
}

}  // namespace kiv
