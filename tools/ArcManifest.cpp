// The manifest reader: lines split into words (quoted text kept whole), and
// a stack of open "cat" and form statements that "end" closes.
#include "ArcManifest.h"

#include "DrawObjectWriter.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The quoted flag outlives the splitting so that "u8" or "empty" in quotes is taken as text, not
// as a keyword.
struct Word {
  std::string text;
  bool quoted;
};

// Reads one statement per Line call and must see the lines in order, with Finish last. A cat or
// form waits on m_open until its end, when Add moves it into the cat around it or makes it the
// archive. After a false return the parser is half-way through a statement and is to be dropped.
class Parser {
public:
  Parser(const std::string& folder, std::string* error) : m_folder(folder), m_error(error) {}
  bool Line(uint32_t number, const std::string& line);
  bool Finish(ArcChunk* top);

private:
  // Returns false so that callers can write return Fail(...). The error pointer may be null, which
  // drops the message but not the failure.
  bool Fail(const std::string& message) {
    if (m_error) *m_error = "line " + std::to_string(m_line) + ": " + message;
    return false;
  }
  bool Split(const std::string& line, std::vector<Word>* words);
  bool Values(const std::vector<Word>& words, size_t from, ArcData* data);
  bool Number(const std::string& word, const std::string& width, ArcData* data);
  bool Integer(const std::string& word, int64_t low, int64_t high, uint32_t* value);
  bool Open(ArcChunk chunk, const std::vector<Word>& words);
  bool Add(ArcChunk chunk);
  // The innermost open statement if it is a form, else null. It serves both as the test for being
  // inside a form and as the target of entry and data.
  ArcChunk* Form();

  std::string m_folder;
  std::string* m_error;
  uint32_t m_line = 0;
  std::vector<ArcChunk> m_open;  // the statements not yet ended, innermost last
  // Points into the form at the back of m_open, so whatever pushes or pops there must clear it, or
  // "+" would write through a dangling pointer. It is also null after an empty entry, which has no
  // bytes to extend.
  ArcData* m_last = nullptr;     // where "+" appends
  bool m_done = false;
  ArcChunk m_top;
};

// Cuts a line at blanks. A carriage return counts as a blank, so files with CRLF line ends read
// the same.
bool Parser::Split(const std::string& line, std::vector<Word>* words) {
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    // Seen only where a word would start: a # within a word, as in a#b, or within quotes is kept
    // as a character.
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Word word{"", c == '"'};
    if (word.quoted) {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash takes the next character as it stands, whatever it is: \" gives a quote and
        // \n gives the letter n. A closing quote behind a backslash therefore does not close the
        // text.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word.text += line[i];
      }
      if (i == line.size()) return Fail("text without its closing quote");
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.text += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

// Parses the whole word or fails; trailing characters, overflow and values outside low to high
// (both inclusive) are errors. Negative numbers come back in two's complement, so -1 gives
// 0xFFFFFFFF.
bool Parser::Integer(const std::string& word, int64_t low, int64_t high, uint32_t* value) {
  // Decimal unless written 0x...: a leading zero does not mean octal here.
  size_t sign = word.size() > 0 && word[0] == '-' ? 1 : 0;
  // The prefix is looked for behind the sign, so -0x10 is read as -16.
  bool hex = word.compare(sign, 2, "0x") == 0 || word.compare(sign, 2, "0X") == 0;
  errno = 0;
  char* end = nullptr;
  long long n = strtoll(word.c_str(), &end, hex ? 16 : 10);
  if (word.empty() || *end || errno || n < low || n > high) return Fail("\"" + word + "\" is not a number in range");
  *value = uint32_t(n);
  return true;
}

bool Parser::Number(const std::string& word, const std::string& width, ArcData* data) {
  if (width == "f32") {
    char* end = nullptr;
    float f = strtof(word.c_str(), &end);
    if (word.empty() || *end) return Fail("\"" + word + "\" is not a number");
    data->F32(f);
    return true;
  }
  uint32_t value, bytes = width == "u8" ? 1 : width == "u16" ? 2 : 4;
  // The range spans both the signed and the unsigned reading of the width: u8 gives 256, so -128
  // to 255 pass. It needs 64 bits because u32 gives 1 << 32.
  int64_t range = int64_t(1) << (8 * bytes);
  if (!Integer(word, -range / 2, range - 1, &value)) return false;
  if (bytes == 1) data->U8(value);
  else if (bytes == 2) data->U16(value);
  else data->U32(value);
  return true;
}

// Absolute means a leading slash or backslash, or a colon as the second character (a drive
// letter); such paths ignore the folder.
static std::string Join(const std::string& folder, const std::string& path) {
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
  return absolute || folder.empty() ? path : folder + "/" + path;
}

// Appends values to data as it reads them, so a failure part-way leaves the earlier ones in place.
// The caller then abandons the manifest, and the partial data never reaches the result.
bool Parser::Values(const std::vector<Word>& words, size_t from, ArcData* data) {
  // Local to one statement: a "+" line must name its width again. Within the statement it survives
  // other words, so u8 1 text "A" 2 writes 2 as a byte too.
  std::string width;
  for (size_t i = from; i < words.size(); ++i) {
    const Word& word = words[i];
    const std::string& w = word.text;
    bool last = i + 1 == words.size();
    // Tested before the keywords. Quoted words that belong to text, file or another keyword never
    // get here, since those branches step over their operand with ++i.
    if (word.quoted) {
      return Fail("text must follow the word text");
    } else if (w == "u8" || w == "u16" || w == "u32" || w == "f32") {
      width = w;
    } else if (w == "text") {
      if (last || !words[i + 1].quoted) return Fail("text needs a quoted text");
      data->Text(words[++i].text);
    } else if (w == "zeros") {
      uint32_t count;
      // Integer has already set its own message when it fails, hence the plain false; calling Fail
      // again would overwrite it.
      if (last || !Integer(words[++i].text, 0, 0x7FFFFFFF, &count)) return last ? Fail("zeros needs a count") : false;
      data->Zeros(count);
    } else if (w == "file") {
      if (last) return Fail("file needs a path");
      std::string path = Join(m_folder, words[++i].text);
      std::ifstream in(path, std::ios::binary);
      if (!in) return Fail("cannot read " + path);
      data->Raw(ArcBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    } else if (w == "drawobject") {
      if (last) return Fail("drawobject needs a path");
      std::string path = Join(m_folder, words[++i].text);
      std::ifstream in(path, std::ios::binary);
      if (!in) return Fail("cannot read " + path);
      DwModel model;
      // The PRO bytes become the model's pro member and DwWriteModel wraps them; the other members
      // keep their defaults.
      model.pro.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      data->Raw(DwWriteModel(model));
    } else if (!width.empty()) {
      if (!Number(w, width, data)) return false;
    } else {
      return Fail("\"" + w + "\" is neither a width word nor a value");
    }
  }
  return true;
}

ArcChunk* Parser::Form() {
  if (m_open.empty() || m_open.back().kind == ArcChunk::CAT) return nullptr;
  return &m_open.back();
}

// Options of a form statement after its type.
bool Parser::Open(ArcChunk chunk, const std::vector<Word>& words) {
  // Options are name and value pairs behind the verb and the form type, which are words 0 and 1.
  for (size_t i = 2; i < words.size(); i += 2) {
    const std::string& option = words[i].text;
    if (i + 1 == words.size()) return Fail(option + " needs a value");
    const std::string& value = words[i + 1].text;
    uint32_t n;
    if (option == "version") {
      size_t dot = value.find('.');
      uint32_t major, minor;
      // Everything behind the first dot must be one number, so 2.0 reads and 2.0.1 does not.
      if (dot == std::string::npos || !Integer(value.substr(0, dot), 0, 255, &major) ||
          !Integer(value.substr(dot + 1), 0, 255, &minor))
        return dot == std::string::npos ? Fail("version needs MAJOR.MINOR") : false;
      chunk.version = ArcVersion(major, minor);
    } else if (option == "pool") {
      if (!Integer(value, 0, 15, &n)) return false;
      // Replaces only the low four bits, so options act in written order: flags 0x12 pool 3 gives
      // 0x13, while pool 3 flags 0x12 gives 0x12.
      chunk.flags = (chunk.flags & ~0xFu) | n;
    } else if (option == "flags") {
      if (!Integer(value, 0, 0xFFFFFFFFll, &chunk.flags)) return false;
    } else if (option == "first") {
      if (!Integer(value, 0, 0xFFFFFFFFll, &chunk.firstId)) return false;
    } else if (option == "code") {
      chunk.code = value;
    } else {
      return Fail("unknown option " + option);
    }
  }
  m_open.push_back(std::move(chunk));
  m_last = nullptr;
  return true;
}

// Files a finished chunk in the statement around it, or as the archive.
bool Parser::Add(ArcChunk chunk) {
  if (!m_open.empty()) {
    if (m_open.back().kind != ArcChunk::CAT) return Fail("a chunk inside a form");
    m_open.back().children.push_back(std::move(chunk));
    return true;
  }
  if (m_done) return Fail("an archive holds one top chunk; put them in a cat");
  m_top = std::move(chunk);
  m_done = true;
  return true;
}

bool Parser::Line(uint32_t number, const std::string& line) {
  m_line = number;
  std::vector<Word> words;
  if (!Split(line, &words)) return false;
  if (words.empty()) return true;
  const std::string& verb = words[0].text;
  if (verb == "cat") {
    ArcChunk cat = ArcMakeCat({});
    if (words.size() > 1) cat.type = words[1].text;
    if (words.size() > 2) return Fail("cat takes only a type");
    if (Form()) return Fail("a cat inside a form");
    // Add makes the same test, but only at the closing end; testing here reports the line where
    // the second chunk starts.
    if (m_open.empty() && m_done) return Fail("an archive holds one top chunk; put them in a cat");
    m_open.push_back(std::move(cat));
    m_last = nullptr;
    return true;
  }
  if (verb == "form" || verb == "riff") {
    if (words.size() < 2) return Fail(verb + " needs a form type");
    if (Form()) return Fail("a form inside a form");
    if (m_open.empty() && m_done) return Fail("an archive holds one top chunk; put them in a cat");
    ArcChunk form = ArcMakeBlock(words[1].text, verb == "riff", 1, ArcData());
    return Open(std::move(form), words);
  }
  if (verb == "chunk") {
    if (words.size() < 2) return Fail("chunk needs an id");
    ArcChunk other;
    other.kind = ArcChunk::OTHER;
    other.id = words[1].text;
    return Values(words, 2, &other.data) && Add(std::move(other));
  }
  if (verb == "end") {
    if (m_open.empty()) return Fail("end without cat or form");
    // Taken off the stack before Add runs, because Add files into whatever is then innermost. Left
    // on, the chunk would be its own parent.
    ArcChunk chunk = std::move(m_open.back());
    m_open.pop_back();
    m_last = nullptr;
    return Add(std::move(chunk));
  }
  ArcChunk* form = Form();
  if (verb == "entry" || verb == "data") {
    if (!form) return Fail(verb + " outside a form");
    bool entry = verb == "entry";
    // The first entry makes the form a table for good, and data bytes make it a block; after
    // either, the other is refused.
    if ((entry && !form->data.IsEmpty()) || (!entry && form->table)) return Fail("a form is a table or a block, not both");
    if (!entry) {
      m_last = &form->data;
      return Values(words, 1, m_last);
    }
    form->table = true;
    // Only the bare word alone makes a slot without an entry. A plain "entry" with no values
    // instead makes a present entry of zero bytes, which "+" can fill.
    if (words.size() == 2 && words[1].text == "empty" && !words[1].quoted) {
      form->entries.push_back(std::nullopt);
      m_last = nullptr;
      return true;
    }
    form->entries.push_back(ArcData());
    // The next entry may move the vector's elements, but it also sets m_last anew, so the old
    // pointer is not used again.
    m_last = &*form->entries.back();
    return Values(words, 1, m_last);
  }
  if (verb == "+") {
    if (!m_last) return Fail("+ follows no entry or data");
    return Values(words, 1, m_last);
  }
  return Fail("unknown statement " + verb);
}

// Hands out the tree only when every statement is closed and a top chunk exists; otherwise *top is
// untouched. These messages carry no line number, as they concern the manifest as a whole.
bool Parser::Finish(ArcChunk* top) {
  const char* missing = !m_open.empty() ? "a cat or form without its end" : !m_done ? "the manifest describes no chunk" : nullptr;
  if (missing) {
    if (m_error) *m_error = missing;
    return false;
  }
  *top = std::move(m_top);
  return true;
}

}  // namespace

// Stops at the first line that fails. Blank and comment lines are counted too, so the number in a
// message matches the text, starting at 1.
bool ArcParseManifest(const std::string& text, const std::string& folder, ArcChunk* top, std::string* error) {
  Parser parser(folder, error);
  std::istringstream lines(text);
  std::string line;
  uint32_t number = 0;
  while (std::getline(lines, line))
    if (!parser.Line(++number, line)) return false;
  return parser.Finish(top);
}
