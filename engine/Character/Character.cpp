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

// An empty set of the row's kind, once-only as the row says.
std::unique_ptr<TTessalData> MakeDataSet(const TDataSetRow& Row, const TExpandTagsEvent& Expand) {
  switch (Row.Kind) {
    case TDataKind::Control:
      return std::make_unique<TTessalData0>(Row.Once, Expand);
    case TDataKind::A:
      return std::make_unique<TTessalDataA>(Row.Once, Expand);
    case TDataKind::B:
      return std::make_unique<TTessalDataB>(Row.Once, Expand);
    case TDataKind::C:
      return std::make_unique<TTessalDataC>(Row.Once, Expand);
  }
  throw std::invalid_argument("unknown kind of data set");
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

  const TExpandTagsEvent expand = [this](const std::u16string& Text) { return ExpandScript(Text); };
  for (const TDataSetRow& row : kDataSets) FDataSets[row.Set] = MakeDataSet(row, expand);
  for (const TDataSetRow& row : kDataSets) LoadDataSet(*FDataSets[row.Set], row.Key, Diagnostics);
  // std::none_of, not the ranges form: the WebAssembly build's C++ library
  // has no ranges algorithms yet.
  if (std::none_of(FDataSets.begin(), FDataSets.end(),
                   [](const auto& set) { return set->Available() > 0; })) {
    fail(0,
         u"no data set has an entry: every data list (data01 ... datac2) is empty or names no "
         u"existing file with an entry",
         "character contains no data");
  }

  if (VariablesFileIsASource()) {
    FKeepsVariables = false;
    FLoadWarnings.emplace_back(kVariablesFileIsASourceWarning);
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
  for (auto& set : FDataSets) set.reset();
}

void TCharacter::LoadDataSet(TTessalData& DataSet, const std::u16string& Key,
                             TDiagnosticsSink* Diagnostics) {
  DataSet.SetDiagnostics(Diagnostics);
  for (const std::u16string& item : SplitCommaText(FCharacterFile->ReadValue(Key))) {
    std::u16string path = FDataFolder + item;
    if (platform::FileExists(path)) {
      try {
        DataSet.LoadFromFile(path);
        FLoadedFiles.push_back(path);
      } catch (...) {
        DataSet.SetDiagnostics(nullptr);
        throw;
      }
    } else if (Diagnostics != nullptr) {
      Diagnostics->Report(
          {FFileName, FCharacterFile->LineOf(Key) + 1, TSeverity::Error,
           u"\"" + Key + u"\" names \"" + item + u"\", which does not exist (" + path + u")"});
    }
  }
  DataSet.SetDiagnostics(nullptr);
}

std::array<const TTessalData*, kDataSets.size()> TCharacter::DataSets() const {
  std::array<const TTessalData*, kDataSets.size()> sets;
  for (size_t i = 0; i < sets.size(); ++i) sets[i] = FDataSets[i].get();
  return sets;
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

const TTessalData& TCharacter::DataSet(TDataSet Which) const { return *FDataSets.at(Which); }

namespace {

// The set Which as a set of Kind, whose class is TSet; a set of another kind
// (or no set at all) is an error of the caller.
template <class TSet>
TSet& OfKind(const std::array<std::unique_ptr<TTessalData>, kDataSets.size()>& Sets, TDataSet Which,
             TDataKind Kind) {
  if (Which < 0 || static_cast<size_t>(Which) >= Sets.size() || kDataSets[Which].Kind != Kind) {
    throw std::invalid_argument("data set of another kind");
  }
  return static_cast<TSet&>(*Sets[Which]);
}

}  // namespace

const TTessalData0& TCharacter::Data0(TDataSet Which) const {
  return OfKind<TTessalData0>(FDataSets, Which, TDataKind::Control);
}
const TTessalDataA& TCharacter::DataA(TDataSet Which) const {
  return OfKind<TTessalDataA>(FDataSets, Which, TDataKind::A);
}
const TTessalDataB& TCharacter::DataB(TDataSet Which) const {
  return OfKind<TTessalDataB>(FDataSets, Which, TDataKind::B);
}
const TTessalDataC& TCharacter::DataC(TDataSet Which) const {
  return OfKind<TTessalDataC>(FDataSets, Which, TDataKind::C);
}

TTessalDataA& TCharacter::ContextSet(TDataSet Which) {
  return OfKind<TTessalDataA>(FDataSets, Which, TDataKind::A);
}

void TCharacter::TEST_PutBackDataSets() {
  for (const TDataSetRow& row : kDataSets) {
    switch (row.Kind) {
      case TDataKind::Control:
        OfKind<TTessalData0>(FDataSets, row.Set, row.Kind).PutBack();
        break;
      case TDataKind::A:
        OfKind<TTessalDataA>(FDataSets, row.Set, row.Kind).PutBack();
        break;
      case TDataKind::B:
        OfKind<TTessalDataB>(FDataSets, row.Set, row.Kind).PutBack();
        break;
      case TDataKind::C:
        OfKind<TTessalDataC>(FDataSets, row.Set, row.Kind).PutBack();
        break;
    }
  }
}

}  // namespace kiv
