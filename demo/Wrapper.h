// The host's run-time binding to the engine library.
//
// The host does not link against the engine: TKIVLibrary loads the library
// by its file name and binds the six exports by name; TKIVCharacter wraps one
// loaded character (its id) so that the window talks to it in Qt strings;
// TKIVUser is the user profile the window sends to every character.
//
// Text is converted between Qt's UTF-16 and code page 932 here, where the
// exports are called, and nowhere else. Every block the host hands in is
// owned by the engine from the call on; every block the engine hands back is
// released by BlockToString.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "demo/platform/DynamicLibrary.h"
#include "kiv.h"

// The host's copies of the engine's two text-block routines, identical in
// behaviour.
//
// BlockToString: the bytes of `block` up to its first NUL, at most
// `size` - 1 of them (a nil block, or a size of 1 or less, is the empty
// text); a block that is not nil is released in every case.
std::string BlockToString(void* block, int32_t size);
// StringToBlock: a new block holding `text` and a NUL (length + 1 bytes), or
// nil when it cannot be allocated. The caller passes length + 1 as its size.
void* StringToBlock(const std::string& text);

// The user profile, the fields of the engine's own record in its order.
struct TKIVUser {
  QString Myoji;       // family name
  QString Namae;       // given name
  QString HandleName;  // handle name
  QString NickName;    // nickname
  bool Male = false;
  double Birthday = 0;  // date-time value (DateText.h); 0 is 1899/12/30
};

// One loaded engine library and its six exports.
class TKIVLibrary {
 public:
  using TLoadCharacter = decltype(&::LoadCharacter);
  using TUnloadCharacter = decltype(&::UnloadCharacter);
  using TThink = decltype(&::Think);
  using TExpandTags = decltype(&::ExpandTags);
  using TGetProperty = decltype(&::GetProperty);
  using TSetProperty = decltype(&::SetProperty);

  // Loads the library `fileName` (a bare name is looked up the platform's
  // way, see platform/DynamicLibrary.h) and, when that succeeds, looks the
  // six exports up by name. Nothing is reported: IsValid tells.
  explicit TKIVLibrary(const QString& fileName);
  // Unloads the library when it was loaded.
  virtual ~TKIVLibrary();
  TKIVLibrary(const TKIVLibrary&) = delete;
  TKIVLibrary& operator=(const TKIVLibrary&) = delete;

  // True only when the library was loaded and all six exports were found.
  virtual bool IsValid() const;

  // The exports; each nil when not found.
  TLoadCharacter LoadCharacter = nullptr;
  TUnloadCharacter UnloadCharacter = nullptr;
  TThink Think = nullptr;
  TExpandTags ExpandTags = nullptr;
  TGetProperty GetProperty = nullptr;
  TSetProperty SetProperty = nullptr;

 private:
  kivdemo::platform::LibraryHandle FHandle = nullptr;
};

// One character loaded through a TKIVLibrary (which must outlive it).
class TKIVCharacter {
 public:
  // Remembers the library and the path; when the library is valid, loads the
  // character file through LoadCharacter and keeps the id it returns (0 when
  // the load failed: the object then exists but is not loaded).
  TKIVCharacter(TKIVLibrary* library, const QString& fileName);
  // Releases the character (UnloadCharacter) when it was loaded, and only
  // then; the result is not examined.
  virtual ~TKIVCharacter();
  TKIVCharacter(const TKIVCharacter&) = delete;
  TKIVCharacter& operator=(const TKIVCharacter&) = delete;

  bool Loaded() const { return FId != 0; }
  int32_t Id() const { return FId; }
  const QString& FileName() const { return FFileName; }
  TKIVLibrary* Library() const { return FLibrary; }

  // The exports for this character. Each gives the empty text when the
  // character is not loaded, when the inbound block cannot be allocated, or
  // when the export answers nil.
  QString Think(const QString& text, int32_t flags);
  QString ExpandTags(const QString& text);
  QString GetProperty(const QString& key);
  // Sends key, a comma and value; gives the engine's echo.
  QString SetProperty(const QString& key, const QString& value);

  // The value of a key of the character file ("characterfile." + key).
  QString CharacterFileValue(const QString& key);
  // Sends the profile as six properties, in this order, results ignored:
  // user.myoji, user.namae, user.handlename, user.nickname (the texts, also
  // when empty), user.sex ("true" or "false"), user.birthday (yyyy/mm/dd).
  void SetUser(const TKIVUser& user);

 private:
  // Hands `text` to an export taking (id, block, size) and converts its
  // answer; the common path of the four text exports.
  template <typename Call>
  QString CallExport(const QString& text, Call call);

  TKIVLibrary* FLibrary;  // not owned
  int32_t FId = 0;
  QString FFileName;
};
