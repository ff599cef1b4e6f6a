/*
 * Text passes through the engine on one route: Qt text becomes code page 932 bytes, these go into
 * a fresh block, and the export's answer is copied out, freed and turned back into Qt text. The
 * library object only fills function pointers. The character object checks them once, in its
 * constructor; afterwards a nonzero id stands for both a usable library and a loaded character.
 * The character's destructor still calls through those pointers, so it has to run before the
 * library is closed.
 */
#include "demo/Wrapper.h"

#include <QFile>
#include <cstring>

#include "demo/DateText.h"
#include "demo/platform/CodePage.h"
#include "demo/platform/Memory.h"

namespace platform = kivdemo::platform;

namespace {

std::string ToAnsi(const QString& text) { return platform::UnicodeToAnsi(text.toStdU16String()); }

QString FromAnsi(const std::string& ansi) {
  return QString::fromStdU16String(platform::AnsiToUnicode(ansi));
}

// Counts the terminating NUL, to match what StringToBlock allocates: "abc" gives 4, the empty text
// 1.
int32_t BlockSize(const std::string& text) { return static_cast<int32_t>(text.size() + 1); }

// F is deduced from the member, so the cast yields that export's own signature. A symbol that is
// not found leaves the member null, which IsValid detects later.
template <typename F>
void Bind(kivdemo::platform::LibraryHandle library, F* target, const char* name) {
  *target = reinterpret_cast<F>(platform::FindSymbol(library, name));
}

}  // namespace

std::string BlockToString(void* block, int32_t size) {
  std::string text;
  if (block != nullptr && size > 1) {
    const char* bytes = static_cast<const char*>(block);
    // The last byte is taken to be the NUL and is not searched. With size 4, three bytes are
    // examined: a NUL at index 2 gives length 2, none gives length 3.
    const void* nul = std::memchr(bytes, '\0', static_cast<size_t>(size - 1));
    size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - bytes)
                                   : static_cast<size_t>(size - 1);
    text.assign(bytes, length);
  }
  platform::FreeBlock(block);
  return text;
}

void* StringToBlock(const std::string& text) {
  void* block = platform::AllocBlock(text.size() + 1);
  if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// --- TKIVLibrary ---

TKIVLibrary::TKIVLibrary(const QString& fileName)
    : FHandle(platform::OpenLibrary(QFile::encodeName(fileName).toStdString())) {
  // The six pointers keep their null defaults.
  if (FHandle == nullptr) return;
  Bind(FHandle, &LoadCharacter, "LoadCharacter");
  Bind(FHandle, &UnloadCharacter, "UnloadCharacter");
  Bind(FHandle, &Think, "Think");
  Bind(FHandle, &ExpandTags, "ExpandTags");
  Bind(FHandle, &GetProperty, "GetProperty");
  Bind(FHandle, &SetProperty, "SetProperty");
}

TKIVLibrary::~TKIVLibrary() { platform::CloseLibrary(FHandle); }

bool TKIVLibrary::IsValid() const {
  return FHandle != nullptr && LoadCharacter != nullptr && UnloadCharacter != nullptr &&
         Think != nullptr && ExpandTags != nullptr && GetProperty != nullptr &&
         SetProperty != nullptr;
}

// --- TKIVCharacter ---

TKIVCharacter::TKIVCharacter(TKIVLibrary* library, const QString& fileName)
    : FLibrary(library), FFileName(fileName) {
  if (FLibrary == nullptr || !FLibrary->IsValid()) return;
  std::string path = ToAnsi(fileName);
  int32_t size = BlockSize(path);
  // If no block can be had, FId stays 0, so later calls give empty text and the destructor
  // releases nothing.
  if (void* block = StringToBlock(path)) FId = FLibrary->LoadCharacter(block, &size);
}

TKIVCharacter::~TKIVCharacter() {
  if (Loaded()) FLibrary->UnloadCharacter(FId);
}

template <typename Call>
QString TKIVCharacter::CallExport(const QString& text, Call call) {
  if (!Loaded()) return QString();
  std::string ansi = ToAnsi(text);
  // Used in both directions: the export receives the size of the inbound block here, and the same
  // variable is read after the call as the size of the answer.
  int32_t size = BlockSize(ansi);
  void* block = StringToBlock(ansi);
  if (block == nullptr) return QString();
  void* answer = call(block, &size);  // the engine owns `block` from here on
  if (answer == nullptr) return QString();
  return FromAnsi(BlockToString(answer, size));
}

QString TKIVCharacter::Think(const QString& text, int32_t flags) {
  // Inside the lambda, Think is the library's function pointer, not this method. Capturing by
  // reference is enough because CallExport runs the lambda before it returns.
  return CallExport(text, [&](void* b, int32_t* s) { return FLibrary->Think(FId, b, s, flags); });
}

QString TKIVCharacter::ExpandTags(const QString& text) {
  return CallExport(text, [&](void* b, int32_t* s) { return FLibrary->ExpandTags(FId, b, s); });
}

QString TKIVCharacter::GetProperty(const QString& key) {
  return CallExport(key, [&](void* b, int32_t* s) { return FLibrary->GetProperty(FId, b, s); });
}

QString TKIVCharacter::SetProperty(const QString& key, const QString& value) {
  return CallExport(key + QLatin1Char(',') + value,
                    [&](void* b, int32_t* s) { return FLibrary->SetProperty(FId, b, s); });
}

QString TKIVCharacter::CharacterFileValue(const QString& key) {
  return GetProperty(QStringLiteral("characterfile.") + key);
}

void TKIVCharacter::SetUser(const TKIVUser& user) {
  SetProperty(QStringLiteral("user.myoji"), user.Myoji);
  SetProperty(QStringLiteral("user.namae"), user.Namae);
  SetProperty(QStringLiteral("user.handlename"), user.HandleName);
  SetProperty(QStringLiteral("user.nickname"), user.NickName);
  SetProperty(QStringLiteral("user.sex"),
              user.Male ? QStringLiteral("true") : QStringLiteral("false"));
  SetProperty(QStringLiteral("user.birthday"), FormatDate(user.Birthday));
}
