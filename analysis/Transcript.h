// A saved conversation, the regression test of a character author: written
// by "kiv chat --record FILE", played by "kiv replay".
//
// A transcript is a UTF-8 text file of lines; "#" lines and empty lines are
// comments. In order:
//   option NAME [VALUE]   a setting of the conversation, as the chat option
//                         --NAME (seed, now, flags, nickname, ...)
//   var NAME VALUE        a variable as it stood when the conversation began
//                         (MEMOnn text, COUNTnn number, FLAGnn True/False);
//                         the others start empty, 0, false
//   > TEXT                what the user said
//   < TEXT                the answer shown (tags expanded, remnants removed
//                         unless --keep-remnants)
//   = no answer           Think gave no answer
//   ! reset | ! reload    the prompt commands :reset and :reload
//   ! flags N             the prompt command :flags N
// In TEXT and VALUE a backslash escapes: "\\" is a backslash, "\n" a line
// feed, "\r" a carriage return.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv::analysis {

struct TStep {
  enum TKind { Say, Reset, Reload, Flags } Kind = Say;
  int Line = 0;                          // line of the step in the transcript
  std::u16string Said;                   // Say
  std::optional<std::u16string> Answer;  // Say: nothing for "no answer"
  std::string Value;                     // Flags: the new flags
};

struct TTranscript {
  std::vector<std::pair<std::string, std::string>> Options;
  std::vector<std::pair<std::u16string, std::u16string>> Variables;
  std::vector<TStep> Steps;
};

// Throws TFailure when the file cannot be read or a line does not read
// (the message names the line).
TTranscript ReadTranscript(const std::string& Path);

class TTranscriptWriter {
 public:
  // Throws TFailure when the file cannot be created.
  explicit TTranscriptWriter(const std::string& Path);
  ~TTranscriptWriter();
  TTranscriptWriter(const TTranscriptWriter&) = delete;
  TTranscriptWriter& operator=(const TTranscriptWriter&) = delete;

  void Comment(const std::string& Text);
  void Option(const std::string& Name, const std::string& Value);
  void Variable(const std::u16string& Name, const std::u16string& Value);
  void Say(const std::u16string& Said, const std::optional<std::u16string>& Answer);
  void Command(const std::string& Name);

 private:
  std::FILE* FFile;
};

std::string Escape(const std::u16string& Text);

}  // namespace kiv::analysis
