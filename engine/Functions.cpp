// The six exports: thin layers that look the character up in the registry,
// turn the inbound block into text, call one operation of the character and
// hand the result back as a new block.
//
// No exception ever leaves an export. LoadCharacter answers 0 for any error;
// UnloadCharacter answers the id unchanged when releasing fails unexpectedly;
// the others answer nil. A nil size address is taken as a size of 0 (the
// empty text) and is never written. Each works with the engine's own
// floating-point control word and gives the host's back before it returns
// (platform/FloatingPoint.h).
#include "CharacterManager.h"
#include "Properties.h"
#include "Utilities.h"
#include "kiv.h"
#include "platform/CodePage.h"
#include "platform/FloatingPoint.h"
#include "platform/Memory.h"
#include "platform/Path.h"

namespace {

using namespace kiv;

int32_t SizeOf(const int32_t* Size) { return Size != nullptr ? *Size : 0; }

// The outbound block of Text; length + 1 goes into the size also when the
// block cannot be allocated.
void* GiveText(const std::string& Text, int32_t* Size) {
  void* block = StringToBlock(Text);
  if (Size != nullptr) *Size = static_cast<int32_t>(Text.size() + 1);
  return block;
}

void* GiveText(const std::u16string& Text, int32_t* Size) {
  return GiveText(platform::UnicodeToAnsi(Text), Size);
}

// The common frame of Think and ExpandTags: Operation turns the inbound text
// into the outbound text.
template <typename Operation>
void* Transform(int32_t Id, void* Text, int32_t* Size, Operation operation) {
  // The block is taken (and so freed) first, whatever happens afterwards.
  std::string received = BlockToString(Text, SizeOf(Size));
  try {
    TCharacter* character = CharacterManager.FindCharacter(Id);
    if (character == nullptr) return nullptr;
    return GiveText(operation(*character, platform::AnsiToUnicode(received)), Size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

KIV_EXPORT int32_t KIV_CALL LoadCharacter(void* Text, int32_t* Size) {
  const platform::TFloatingPointScope floatingPoint;
  std::string received = BlockToString(Text, SizeOf(Size));
  try {
    std::u16string path = platform::AnsiToUnicode(received);
    if (!platform::FileExists(path)) return 0;
    return CharacterManager.AddCharacter(std::make_unique<TCharacter>(path));
  } catch (...) {
    return 0;
  }
}

KIV_EXPORT int32_t KIV_CALL UnloadCharacter(int32_t Id) {
  const platform::TFloatingPointScope floatingPoint;
  try {
    if (CharacterManager.FindCharacter(Id) == nullptr) return Id;
    CharacterManager.RemoveCharacter(Id);
    return 0;
  } catch (...) {
    return Id;
  }
}

KIV_EXPORT void* KIV_CALL Think(int32_t Id, void* Text, int32_t* Size, int32_t Flags) {
  const platform::TFloatingPointScope floatingPoint;
  return Transform(Id, Text, Size, [Flags](TCharacter& c, const std::u16string& input) {
    return c.ThinkCore(input, MapDataSetFlags(Flags));
  });
}

KIV_EXPORT void* KIV_CALL ExpandTags(int32_t Id, void* Text, int32_t* Size) {
  const platform::TFloatingPointScope floatingPoint;
  return Transform(Id, Text, Size, [](TCharacter& c, const std::u16string& input) {
    return c.ExpandScript(input);
  });
}

KIV_EXPORT void* KIV_CALL GetProperty(int32_t Id, void* Text, int32_t* Size) {
  const platform::TFloatingPointScope floatingPoint;
  std::string received = BlockToString(Text, SizeOf(Size));
  try {
    TCharacter* character = CharacterManager.FindCharacter(Id);
    std::u16string key = platform::AnsiToUnicode(received);
    if (character == nullptr || key.empty()) return nullptr;
    std::optional<std::u16string> value = ReadProperty(*character, key);
    return value ? GiveText(*value, Size) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

KIV_EXPORT void* KIV_CALL SetProperty(int32_t Id, void* Text, int32_t* Size) {
  const platform::TFloatingPointScope floatingPoint;
  std::string received = BlockToString(Text, SizeOf(Size));
  try {
    TCharacter* character = CharacterManager.FindCharacter(Id);
    std::u16string key, value;
    SplitKeyValue(platform::AnsiToUnicode(received), key, value);
    if (character == nullptr || key.empty()) return nullptr;
    if (!WriteProperty(*character, key, value)) return nullptr;
    // The echo repeats the bytes as received, so a value is never reformatted.
    if (received.find(',') == std::string::npos) received += ',';
    return GiveText(received, Size);
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
