#include "Character/Character.h"

#include <algorithm>

#include "Character/Script/ExpandScript.h"
#include "Character/Script/Entrust.h"
#include "Errors.h"
#include "Utils/CommaText.h"
#include "Utils/NumberText.h"
#include "platform/Clock.h"
#include "platform/Path.h"

namespace kiv {

namespace {

constexpr int32_t kLowestVersion = 210;

// The "version" value as a number; 0 when it is not a decimal integer. The
// engine's integer texts also take hexadecimal forms ("$D2", "0xD2"), which
// are no version numbers, so only blanks, a sign and digits may appear.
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

TCharacter::TCharacter(const std::u16string& Path) {
  if (!platform::FileExists(Path)) throw ETessalInvalidCharacter("characterfile is not found");
  if (!IsCharacterFile(Path)) throw ETessalInvalidCharacter("characterfile is invalid");
  FCharacterFile = std::make_unique<TCharacterFile>(Path);
  if (VersionOf(*FCharacterFile) < kLowestVersion) {
    throw ETessalInvalidCharacter("character is not supported in this version");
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
  for (const auto& [dataSet, key] : lists) LoadDataSet(*dataSet, FCharacterFile->ReadValue(key));
  if (std::ranges::none_of(lists, [](const auto& entry) { return entry.first->FAvailable > 0; })) {
    throw ETessalInvalidCharacter("character contains no data");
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
  if (!FName.empty()) {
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

void TCharacter::LoadDataSet(TTessalData& DataSet, const std::u16string& List) {
  for (const std::u16string& item : SplitCommaText(List)) {
    std::u16string path = FDataFolder + item;
    if (platform::FileExists(path)) DataSet.LoadFromFile(path);
  }
}

std::u16string TCharacter::ExpandScript(const std::u16string& Text) {
  return ::kiv::ExpandScript(*this, Text);
}

const TTessalData& TCharacter::DataSet(TDataSet Which) const {
  const TTessalData* const sets[] = {FData01.get(), FData02.get(), FDataA1.get(), FDataA2.get(),
                                     FDataB1.get(), FDataB2.get(), FDataC1.get(), FDataC2.get()};
  return *sets[Which];
}

}  // namespace kiv
