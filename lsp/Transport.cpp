// Content-Length framing; see Transport.h.
#include "Transport.h"

#include <cctype>
#include <charconv>

namespace kiv::lsp {

namespace {

bool ReadHeaderLine(std::istream& In, std::string& Line) {
  // getline has already removed the LF, so only the CR of a CR LF pair can be left.
  if (!std::getline(In, Line)) return false;
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  return true;
}

// The value of a "Content-Length" header line (name compared without case).
bool ContentLength(const std::string& Line, std::size_t& Length, bool& Found) {
  // False means a Content-Length line with an unusable value. Any other header line returns true
  // and leaves Length and Found as they were.
  const std::string name = "content-length:";
  if (Line.size() < name.size()) return true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(Line[i])) != name[i]) return true;
  }
  std::size_t first = Line.find_first_not_of(' ', name.size());
  if (first == std::string::npos) return false;
  const char* end = Line.data() + Line.size();
  const auto [stop, error] = std::from_chars(Line.data() + first, end, Length);
  Found = true;
  // The number must reach to the end of the line: "12x" stops early, and a minus sign or a value
  // too large for size_t is an error.
  return error == std::errc() && stop == end;
}

}  // namespace

TReadResult ReadMessage(std::istream& In, std::string& Body, std::string& Why) {
  std::string line;
  std::size_t length = 0;
  bool found = false, valid = true, any = false;
  for (;;) {
    if (!ReadHeaderLine(In, line)) return TReadResult::End;
    if (line.empty()) {
      // An empty line ends the header only once a header line has been read.
      if (any) break;
      continue;  // blank lines between messages
    }
    any = true;
    // Reading goes on after a bad line, so the rest of the header is used up before the error is
    // reported.
    if (!ContentLength(line, length, found)) valid = false;
  }
  if (!found || !valid) {
    Why = found ? "the Content-Length header is not a number" : "no Content-Length header";
    return TReadResult::Malformed;
  }
  if (length > kMaxMessageBytes) {
    // The body is passed over so that the next read starts at the following header.
    In.ignore(static_cast<std::streamsize>(length));
    Why = "the message is larger than the server takes";
    return In ? TReadResult::Malformed : TReadResult::End;
  }
  Body.resize(length);
  In.read(Body.data(), static_cast<std::streamsize>(length));
  // Fewer bytes mean that the stream ended inside the body; the partial text is not handed on as a
  // message.
  if (static_cast<std::size_t>(In.gcount()) != length) return TReadResult::End;
  return TReadResult::Message;
}

void WriteMessage(std::ostream& Out, const std::string& Body) {
  Out << "Content-Length: " << Body.size() << "\r\n\r\n" << Body;
  Out.flush();
}

}  // namespace kiv::lsp
