// Saved conversations; see Transcript.h.
#include "Transcript.h"

#include <fstream>

#include "Failure.h"
#include "Text.h"

namespace kiv::analysis {

namespace {

// Undoes Escape on the bytes, before decoding. That works because the bytes of a multi-byte UTF-8
// character are all 0x80 or above and cannot be mistaken for a backslash. An unknown escape yields
// the character after the backslash, and a lone backslash at the end is kept.
std::u16string Unescape(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size()) {
      const char c = Text[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += Text[i];
    }
  }
  return FromUtf8(out);
}

}  // namespace

// Keeps a text on one line, since ReadTranscript splits at line feeds. The carriage return is
// escaped too, because the reader drops one from the end of a line. The backslash is doubled so
// that a typed "\n" comes back as two characters and not as a line feed.
std::string Escape(const std::u16string& Text) {
  std::string out;
  for (char c : ToUtf8(Text)) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

TTranscript ReadTranscript(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw TFailure("cannot read the transcript " + Path);
  TTranscript t;
  std::string line;
  int number = 0;
  bool awaitingAnswer = false;  // the last step is a "> " with no answer yet
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only builds the failure; the caller throws it. The line number is captured by reference, so
    // the message names the line being read at that moment.
    const auto bad = [&](const std::string& why) {
      return TFailure(Path + ":" + std::to_string(number) + ": " + why);
    };
    if (line.empty() || line[0] == '#') continue;
    const bool answer = line.starts_with("< ") || line == "<" || line == "= no answer";
    // Tested before the kind of line is looked at, so nothing but comments and empty lines may
    // stand between an utterance and its answer.
    if (awaitingAnswer && !answer) throw bad("an utterance with no answer after it");
    if (line.starts_with("> ") || line == ">") {
      awaitingAnswer = true;
      TStep step;
      step.Line = number;
      // Both ">" and "> " stand for an empty utterance.
      step.Said = Unescape(line.size() > 2 ? line.substr(2) : "");
      t.Steps.push_back(step);
    } else if (answer) {
      if (!awaitingAnswer) throw bad("an answer with no utterance before it");
      awaitingAnswer = false;
      // For "= no answer" the optional stays unset, which keeps it apart from "<", an answer that
      // is present but empty.
      if (line[0] == '<') t.Steps.back().Answer = Unescape(line.size() > 2 ? line.substr(2) : "");
    } else if (line == "! reset" || line == "! reload" || line.starts_with("! flags ")) {
      TStep step;
      step.Kind = line == "! reset"    ? TStep::Reset
                  : line == "! reload" ? TStep::Reload
                                       : TStep::Flags;
      if (step.Kind == TStep::Flags) step.Value = line.substr(8);
      step.Line = number;
      t.Steps.push_back(step);
    } else if (line.starts_with("option ")) {
      const std::string rest = line.substr(7);
      const size_t blank = rest.find(' ');
      // Without a blank the whole rest is the name and the value is empty, which is how Option
      // writes an empty value.
      t.Options.emplace_back(rest.substr(0, blank),
                             blank == std::string::npos ? "" : rest.substr(blank + 1));
    } else if (line.starts_with("var ")) {
      const std::string rest = line.substr(4);
      const size_t blank = rest.find(' ');
      // Variable writes the blank even before an empty value, so "var NAME " is accepted. The
      // split is at the first blank; later ones belong to the value.
      if (blank == std::string::npos) throw bad("\"var\" needs a name and a value");
      t.Variables.emplace_back(FromUtf8(rest.substr(0, blank)), Unescape(rest.substr(blank + 1)));
    } else {
      throw bad("a line that is no option, var, \">\", \"<\", \"= no answer\" or \"!\"");
    }
  }
  // An utterance on the last line meets no further line that could reveal the missing answer. The
  // message uses the step's own line, as the counter has moved on to the end of the file.
  if (awaitingAnswer) {
    throw TFailure(Path + ":" + std::to_string(t.Steps.back().Line) +
                   ": an utterance with no answer after it");
  }
  return t;
}

TTranscriptWriter::TTranscriptWriter(const std::string& Path)
    : FFile(std::fopen(Path.c_str(), "wb")) {
  if (FFile == nullptr) throw TFailure("cannot create the transcript " + Path);
}

// The handle cannot be null here: the constructor throws in that case, and an object whose
// constructor threw is not destroyed.
TTranscriptWriter::~TTranscriptWriter() { std::fclose(FFile); }

// Text goes out unescaped, so it must hold no line feed: what follows one would be read as a line
// of its own.
void TTranscriptWriter::Comment(const std::string& Text) {
  std::fprintf(FFile, "# %s\n", Text.c_str());
  std::fflush(FFile);
}

void TTranscriptWriter::Option(const std::string& Name, const std::string& Value) {
  std::fprintf(FFile, "option %s%s%s\n", Name.c_str(), Value.empty() ? "" : " ", Value.c_str());
  std::fflush(FFile);
}

void TTranscriptWriter::Variable(const std::u16string& Name, const std::u16string& Value) {
  std::fprintf(FFile, "var %s %s\n", ToUtf8(Name).c_str(), Escape(Value).c_str());
  std::fflush(FFile);
}

// Writes the utterance and its answer together, as ReadTranscript demands the pair. The flush
// hands both to the system at once, so a session that ends abruptly still leaves the turns before
// it in the file.
void TTranscriptWriter::Say(const std::u16string& Said,
                            const std::optional<std::u16string>& Answer) {
  std::fprintf(FFile, "> %s\n", Escape(Said).c_str());
  if (Answer) {
    std::fprintf(FFile, "< %s\n", Escape(*Answer).c_str());
  } else {
    std::fprintf(FFile, "= no answer\n");
  }
  std::fflush(FFile);
}

// Name is everything after "! ", arguments included; ReadTranscript takes back "reset", "reload"
// and "flags N".
void TTranscriptWriter::Command(const std::string& Name) {
  std::fprintf(FFile, "! %s\n", Name.c_str());
  std::fflush(FFile);
}

}  // namespace kiv::analysis
