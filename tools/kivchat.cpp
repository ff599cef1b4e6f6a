// kivchat: a console host for the engine library.
//
// Loads the library at run time by its file name and binds the six exports
// by name, exactly as any host does; it links nothing of the engine. Then it
// loads one character, sets the user profile through SetProperty, and talks:
// every line read (or every --say text) goes to Think with all data sets,
// the answer goes on to ExpandTags, and the result is printed, with tag
// remnants stripped unless --keep-remnants is given. Text is converted
// between the terminal's UTF-8 and the engine's code page 932 with iconv.
//
//   kivchat [options] [CHARACTER_FILE]     default: samples/shiori/shiori.chr
//     --say TEXT          say TEXT instead of reading standard input (repeatable)
//     --nickname NAME     the user's nickname (default: $USER or "ゲスト")
//     --myoji / --namae / --handlename TEXT, --male, --birthday YYYY/MM/DD
//     --allow-execute     let the character run external programs
//     --flags N           data-set flags for Think (default 255)
//     --keep-remnants     print answers as the engine returns them
//     --library PATH      the library file (default: $KIV_LIBRARY, then
//                         libkiv.so on the library search path, then the
//                         one this program was built with)
#include <dlfcn.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kiv.h"

namespace {

// One iconv direction; invalid input bytes are skipped rather than ending
// the conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) iconv_close(FCd);
  }
  bool Valid() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  std::string operator()(const std::string& text) const {
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char* outp = buffer;
      size_t outLeft = sizeof(buffer);
      size_t r = iconv(FCd, &in, &inLeft, &outp, &outLeft);
      out.append(buffer, outp - buffer);
      if (r == static_cast<size_t>(-1) && errno != E2BIG) {
        out += '?';
        ++in;
        --inLeft;
      }
    }
    return out;
  }

 private:
  iconv_t FCd;
};

const Converter& ToAnsi() {
  static const Converter c("CP932", "UTF-8");
  return c;
}
const Converter& FromAnsi() {
  static const Converter c("UTF-8", "CP932");
  return c;
}

// The library and its six exports.
class Library {
 public:
  explicit Library(const std::string& file) : FHandle(dlopen(file.c_str(), RTLD_NOW)) {
    if (FHandle == nullptr) return;
    Bind(LoadCharacter, "LoadCharacter");
    Bind(UnloadCharacter, "UnloadCharacter");
    Bind(Think, "Think");
    Bind(ExpandTags, "ExpandTags");
    Bind(GetProperty, "GetProperty");
    Bind(SetProperty, "SetProperty");
  }
  ~Library() {
    if (FHandle != nullptr) dlclose(FHandle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool IsValid() const {
    return LoadCharacter && UnloadCharacter && Think && ExpandTags && GetProperty && SetProperty;
  }

  decltype(&::LoadCharacter) LoadCharacter = nullptr;
  decltype(&::UnloadCharacter) UnloadCharacter = nullptr;
  decltype(&::Think) Think = nullptr;
  decltype(&::ExpandTags) ExpandTags = nullptr;
  decltype(&::GetProperty) GetProperty = nullptr;
  decltype(&::SetProperty) SetProperty = nullptr;

 private:
  template <typename F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(FHandle, name));
  }
  void* FHandle;
};

// The host's copies of the text-block routines.
void* StringToBlock(const std::string& text) {
  void* block = std::malloc(text.size() + 1);
  if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

std::string BlockToString(void* block, int32_t size) {
  std::string text;
  if (block != nullptr && size > 1) {
    const char* bytes = static_cast<const char*>(block);
    text.assign(bytes, strnlen(bytes, static_cast<size_t>(size - 1)));
  }
  std::free(block);
  return text;
}

// One loaded character, spoken to in UTF-8.
class Character {
 public:
  Character(Library& lib, const std::string& path) : FLib(lib) {
    std::string ansi = ToAnsi()(path);
    int32_t size = static_cast<int32_t>(ansi.size() + 1);
    if (void* block = StringToBlock(ansi)) FId = FLib.LoadCharacter(block, &size);
  }
  ~Character() {
    if (FId != 0) FLib.UnloadCharacter(FId);
  }
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  bool Loaded() const { return FId != 0; }

  std::string Think(const std::string& text, int32_t flags) {
    return Call(text, [&](void* b, int32_t* s) { return FLib.Think(FId, b, s, flags); });
  }
  std::string ExpandTags(const std::string& text) {
    return Call(text, [&](void* b, int32_t* s) { return FLib.ExpandTags(FId, b, s); });
  }
  std::string GetProperty(const std::string& key) {
    return Call(key, [&](void* b, int32_t* s) { return FLib.GetProperty(FId, b, s); });
  }
  std::string SetProperty(const std::string& key, const std::string& value) {
    return Call(key + "," + value,
                [&](void* b, int32_t* s) { return FLib.SetProperty(FId, b, s); });
  }

 private:
  template <typename Export>
  std::string Call(const std::string& utf8, Export call) {
    std::string ansi = ToAnsi()(utf8);
    void* block = StringToBlock(ansi);
    if (FId == 0 || block == nullptr) {
      std::free(block);
      return "";
    }
    int32_t size = static_cast<int32_t>(ansi.size() + 1);
    void* reply = call(block, &size);
    return reply != nullptr ? FromAnsi()(BlockToString(reply, size)) : "";
  }

  Library& FLib;
  int32_t FId = 0;
};

// Drops brace-enclosed remnants of tags that had nothing to show.
std::string StripBraces(const std::string& text) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (depth <= 0) {
      out += c;
    }
  }
  return out;
}

struct Options {
  std::string library;
  std::string character = "samples/shiori/shiori.chr";
  std::vector<std::string> says;
  std::vector<std::pair<std::string, std::string>> profile;
  int32_t flags = KIV_ALL_DATA;
  bool keepRemnants = false;
  bool allowExecute = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: kivchat [--say TEXT]... [--nickname NAME] [--myoji TEXT] [--namae TEXT]\n"
               "               [--handlename TEXT] [--male] [--birthday YYYY/MM/DD]\n"
               "               [--allow-execute] [--flags N] [--keep-remnants]\n"
               "               [--library PATH] [CHARACTER_FILE]\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  const char* user = std::getenv("USER");
  std::string nickname = user != nullptr && *user != '\0' ? user : "ゲスト";
  std::string myoji, namae, handlename, birthday = "2000/01/01", male = "false";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    std::string flags;
    bool ok = true;
    if (arg == "--say") {
      o.says.emplace_back();
      ok = value(o.says.back());
    } else if (arg == "--nickname") {
      ok = value(nickname);
    } else if (arg == "--myoji") {
      ok = value(myoji);
    } else if (arg == "--namae") {
      ok = value(namae);
    } else if (arg == "--handlename") {
      ok = value(handlename);
    } else if (arg == "--birthday") {
      ok = value(birthday);
    } else if (arg == "--male") {
      male = "true";
    } else if (arg == "--allow-execute") {
      o.allowExecute = true;
    } else if (arg == "--keep-remnants") {
      o.keepRemnants = true;
    } else if (arg == "--library") {
      ok = value(o.library);
    } else if (arg == "--flags") {
      ok = value(flags);
      if (ok) o.flags = static_cast<int32_t>(std::strtol(flags.c_str(), nullptr, 0));
    } else if (!arg.empty() && arg[0] == '-') {
      ok = false;
    } else {
      o.character = arg;
    }
    if (!ok) return false;
  }
  if (handlename.empty()) handlename = nickname;
  o.profile = {{"user.myoji", myoji},       {"user.namae", namae}, {"user.handlename", handlename},
               {"user.nickname", nickname}, {"user.sex", male},    {"user.birthday", birthday}};
  return true;
}

// The library: as asked, else by file name on the search path, else the
// one built beside this program.
std::unique_ptr<Library> OpenLibrary(const Options& o) {
  std::vector<std::string> candidates;
  if (!o.library.empty()) {
    candidates.push_back(o.library);
  } else {
    if (const char* env = std::getenv("KIV_LIBRARY")) candidates.push_back(env);
    candidates.push_back("libkiv.so");
#ifdef KIV_LIBRARY_PATH
    candidates.push_back(KIV_LIBRARY_PATH);
#endif
  }
  for (const std::string& file : candidates) {
    auto lib = std::make_unique<Library>(file);
    if (lib->IsValid()) return lib;
  }
  return nullptr;
}

void Turn(Character& c, const std::string& name, const std::string& said, const Options& o) {
  std::string answer = c.ExpandTags(c.Think(said, o.flags));
  if (!o.keepRemnants) answer = StripBraces(answer);
  std::cout << name << ": " << answer << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return Usage();
  if (!ToAnsi().Valid() || !FromAnsi().Valid()) {
    std::fprintf(stderr, "kivchat: iconv knows no CP932\n");
    return 1;
  }
  std::unique_ptr<Library> lib = OpenLibrary(o);
  if (!lib) {
    std::fprintf(stderr, "kivchat: cannot load the engine library (libkiv.so)\n");
    return 1;
  }
  {
    Character c(*lib, o.character);
    if (!c.Loaded()) {
      std::fprintf(stderr, "kivchat: cannot load the character %s\n", o.character.c_str());
      return 1;
    }
    for (const auto& [key, value] : o.profile) c.SetProperty(key, value);
    c.SetProperty("allowexecute", o.allowExecute ? "true" : "false");
    std::string name = c.GetProperty("characterfile.name");

    if (!o.says.empty()) {
      for (const std::string& said : o.says) {
        std::cout << "> " << said << std::endl;
        Turn(c, name, said, o);
      }
    } else {
      bool interactive = isatty(STDIN_FILENO);
      std::string line;
      while (true) {
        if (interactive) std::cout << "> " << std::flush;
        if (!std::getline(std::cin, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Turn(c, name, line, o);
      }
      if (interactive) std::cout << std::endl;
    }
  }
  return 0;
}
