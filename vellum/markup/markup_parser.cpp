/*
 * Builds document blocks from markup in two separate passes: ScanDocumentFrame collects the title,
 * header and footer and learns whether the body prints anything, and MarkupBody hands out the
 * body's blocks one at a time. TreeBuilder serves both. Text and inline tags fill the open
 * paragraph, and finished pieces pass through Emit to the open cell, the frame or the queue.
 * Missing end tags do no harm to the structure, because opening a paragraph, cell or row closes
 * the one before it. A pass consumes its reader, so each needs one that stands at the start.
 */
#include "vellum/markup/markup_parser.h"

#include "platform/text.h"
#include "vellum/markup/tokenizer.h"

#include <optional>

namespace quillory::vellum {

namespace {

// Placeholder for white space that held a line break: it is dropped at the
// start and end of a paragraph and is a single space anywhere else.
constexpr char16_t kBrokenSpace = u'\x01';

bool IsInputSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsSpace(char16_t c) { return IsInputSpace(c) || c == kBrokenSpace; }

// Tabs become four spaces; a run of white space holding a line break
// becomes kBrokenSpace; other control characters are dropped (a NUL must
// never end the text early).
std::u16string NormalizeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char16_t c = text[i];
    if (IsInputSpace(c)) {
      size_t end = i;
      bool broken = false;
      while (end < text.size() && IsInputSpace(text[end])) {
        broken = broken || text[end] == u'\r' || text[end] == u'\n';
        ++end;
      }
      if (broken) {
        out.push_back(kBrokenSpace);
      } else {
        for (size_t k = i; k < end; ++k) out.append(text[k] == u'\t' ? u"    " : u" ");
      }
      i = end;
      continue;
    }
    // A U+0001 in the input is dropped here as well, so a kBrokenSpace in the result can only
    // stand for white space that held a line break.
    if (c >= 0x20 && c != 0x7F) out.push_back(c);
    ++i;
  }
  return out;
}

bool IsBlank(std::u16string_view text) {
  // A no-break space counts as blank here but not in IsSpace: alone it opens no paragraph and is
  // not content, yet inside an open paragraph it survives trimming.
  for (char16_t c : text)
    if (!IsSpace(c) && c != 0xA0) return false;
  return true;
}

std::string Ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::string LowerAscii(std::u16string_view text) {
  std::string out = Ascii(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The leading integer of an attribute ("20%", " 300"), or the fallback.
int Number(const std::u16string* value, int fallback) {
  if (!value) return fallback;
  size_t i = 0;
  while (i < value->size() && IsSpace((*value)[i])) ++i;
  bool negative = i < value->size() && (*value)[i] == u'-';
  if (negative || (i < value->size() && (*value)[i] == u'+')) ++i;
  if (i >= value->size() || (*value)[i] < u'0' || (*value)[i] > u'9') return fallback;
  long long n = 0;
  for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i)
    n = std::min<long long>(n * 10 + ((*value)[i] - u'0'), 1000000000);
  return static_cast<int>(negative ? -n : n);
}

int Percent(const std::u16string* value) {
  if (!value || value->find(u'%') == std::u16string::npos) return 0;
  int n = Number(value, 0);
  // 0 stands for no percentage: a plain "300" and an out-of-range "150%" are both ignored rather
  // than held to a limit.
  return n >= 1 && n <= 100 ? n : 0;
}

bool Flag(const std::u16string* value) {
  if (!value) return false;
  std::string v = LowerAscii(*value);
  return v == "true" || v == "yes" || v == "on" || Number(value, 0) != 0;
}

Align AlignOf(const std::u16string* value, Align fallback = Align::kLeft) {
  if (!value) return fallback;
  std::string v = LowerAscii(*value);
  if (v == "center" || v == "centre" || v == "middle") return Align::kCenter;
  if (v == "right") return Align::kRight;
  if (v == "left") return Align::kLeft;
  return fallback;
}

// HTML font sizes 1..7 as points, for hand-written markup.
int PointsForHtmlSize(int size) {
  static constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};
  // Size 3 gives 12 points; a size outside the table takes its nearest end, so 9 gives 36.
  return kPoints[std::clamp(size, 1, 7) - 1];
}

} // namespace

bool PrintsSomething(const Block& block) {
  if (auto* p = std::get_if<Paragraph>(&block.value)) {
    for (const auto& run : p->runs)
      if (run.kind == Run::Kind::kPageNumber || (run.kind == Run::Kind::kText && !IsBlank(run.text))) return true;
    return false;
  }
  if (auto* row = std::get_if<Row>(&block.value)) {
    for (const auto& cell : row->cells) {
      if (cell.border) return true;
      for (const auto& b : cell.content)
        if (PrintsSomething(b)) return true;
    }
    return false;
  }
  return std::holds_alternative<Image>(block.value) || std::holds_alternative<Barcode>(block.value) ||
         std::holds_alternative<Logo>(block.value) || std::holds_alternative<Raw>(block.value);
}

// Turns tokens into blocks. In frame mode it collects the title, header and
// footer and notes whether the body prints anything; in body mode it hands
// out the body's blocks and skips the header and footer.
class TreeBuilder {
public:
  enum class Mode { kFrame, kBody };

  TreeBuilder(ByteReader& reader, const ParseOptions& options, Mode mode)
      : tokenizer_(reader), options_(options), mode_(mode) {}

  // Reads until a body block is ready (body mode) or the input ends.
  bool Next(Block* block) {
    while (pending_.empty() && !ended_) Step();
    // One step may queue no block or several (a closing table queues its row and then its end), so
    // the queue is emptied before another step is taken, and false means that both input and queue
    // are used up.
    if (pending_.empty()) return false;
    *block = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }

  DocumentFrame TakeFrame() {
    while (!ended_) Step();
    return std::move(frame_);
  }

private:
  enum class Section { kBody, kHeader, kFooter };

  // An empty face or zero points leaves that part to the enclosing font tags.
  struct FontEntry {
    std::u16string face;
    int points = 0;
  };
  // Bold, italic and underline are counts rather than flags, so an inner end tag does not end the
  // outer style.
  struct StyleState {
    std::vector<FontEntry> fonts;
    int bold = 0;
    int italic = 0;
    int underline = 0;
  };

  void Step() {
    Token token = tokenizer_.Next();
    switch (token.kind) {
    case Token::Kind::kEnd: return Finish();
    case Token::Kind::kText: return Text(token.text);
    case Token::Kind::kStartTag: return StartTag(token);
    case Token::Kind::kEndTag: return EndTag(token.name);
    }
  }

  FontStyle CurrentStyle() const {
    FontStyle style;
    // Entries run from the outermost tag to the innermost, and the last to set a part wins: a tag
    // with a face and 12 points around one that sets only 8 points gives that face at 8 points.
    for (const auto& f : style_.fonts) {
      if (!f.face.empty()) style.face = f.face;
      if (f.points > 0) style.points = f.points;
    }
    style.bold = style_.bold > 0;
    style.italic = style_.italic > 0;
    style.underline = style_.underline > 0;
    return style;
  }

  // Where a finished block goes.
  void Emit(Block block) {
    // Only these four kinds stay in an open cell. Other blocks, such as raw bytes, go straight to
    // the section and so come out before the row, which is emitted only when it closes.
    if (cell_ && (std::holds_alternative<Paragraph>(block.value) || std::holds_alternative<Image>(block.value) ||
                  std::holds_alternative<Barcode>(block.value) || std::holds_alternative<LineBreak>(block.value))) {
      cell_->content.push_back(std::move(block));
      return;
    }
    switch (section_) {
    case Section::kHeader:
      if (mode_ == Mode::kFrame) frame_.header.push_back(std::move(block));
      return;
    case Section::kFooter:
      if (mode_ == Mode::kFrame) frame_.footer.push_back(std::move(block));
      return;
    case Section::kBody:
      if (mode_ == Mode::kBody) {
        pending_.push_back(std::move(block));
      } else if (!frame_.hasContent && PrintsSomething(block)) {
        frame_.hasContent = true;
      }
      return;
    }
  }

  // Text in a cell takes the cell's alignment unless it names its own.
  Align DefaultAlign() const { return cell_ ? cell_->align : Align::kLeft; }

  bool Skipping() const { return mode_ == Mode::kBody && section_ != Section::kBody; }

  void OpenParagraph(Align align) {
    FlushParagraph();
    paragraph_.emplace();
    paragraph_->align = align;
    paragraph_->style = CurrentStyle();
  }

  void FlushParagraph() {
    if (!paragraph_) return;
    Paragraph p = std::move(*paragraph_);
    paragraph_.reset();
    // White space at the end of a paragraph prints nothing.
    while (!p.runs.empty() && p.runs.back().kind == Run::Kind::kText) {
      // Trimming goes back over several text runs if they hold nothing but spaces, and stops at a
      // line break or page number. A paragraph left with no runs is still emitted.
      auto& text = p.runs.back().text;
      while (!text.empty() && IsSpace(text.back())) text.pop_back();
      if (!text.empty()) break;
      p.runs.pop_back();
    }
    for (auto& run : p.runs)
      for (auto& c : run.text)
        if (c == kBrokenSpace) c = u' ';
    Emit({std::move(p)});
  }

  void AddRun(Run run) {
    if (run.kind == Run::Kind::kText) {
      // Line breaks in the markup's own layout at a paragraph's start print
      // nothing.
      bool atStart = paragraph_->runs.empty() || paragraph_->runs.back().kind == Run::Kind::kLineBreak;
      if (atStart)
        while (!run.text.empty() && run.text.front() == kBrokenSpace) run.text.erase(0, 1);
      // Text reduced to nothing adds no run, so the next text still counts as the start.
      if (run.text.empty()) return;
      auto& runs = paragraph_->runs;
      // Neighbouring text of one style is joined, so a word that arrives in two tokens is measured
      // and wrapped as one piece.
      if (!runs.empty() && runs.back().kind == Run::Kind::kText && runs.back().style == run.style) {
        runs.back().text += run.text;
        return;
      }
    }
    paragraph_->runs.push_back(std::move(run));
  }

  void Text(const std::u16string& raw) {
    if (Skipping()) return;
    std::u16string text = NormalizeText(raw);
    if (!paragraph_) {
      if (IsBlank(text)) return; // layout of the markup between blocks
      OpenParagraph(DefaultAlign());
      // Text that opens its own paragraph loses all its leading white space, whereas a paragraph
      // opened by a p tag keeps plain spaces as indentation.
      size_t first = 0;
      while (first < text.size() && IsSpace(text[first])) ++first;
      text.erase(0, first);
    }
    AddRun({Run::Kind::kText, std::move(text), CurrentStyle()});
  }

  void InlineRun(Run::Kind kind) {
    if (!paragraph_) OpenParagraph(DefaultAlign());
    AddRun({kind, {}, CurrentStyle()});
  }

  void CloseCell() {
    if (!cell_) return;
    // The paragraph has to be flushed while cell_ is still set, or Emit would send it to the
    // section instead of the cell. row_ is set here, as a cell opens only inside a row.
    FlushParagraph();
    row_->cells.push_back(std::move(*cell_));
    cell_.reset();
    style_ = cellStyle_; // styles left open in a cell end with it
  }

  void CloseRow() {
    CloseCell();
    if (!row_) return;
    Row row = std::move(*row_);
    row_.reset();
    Emit({std::move(row)});
  }

  void CloseTable() {
    CloseRow();
    if (!inTable_) return;
    inTable_ = false;
    Emit({TableEnd{}});
  }

  void OpenTable(int widthPercent, bool border) {
    FlushParagraph();
    inTable_ = true;
    Emit({TableStart{widthPercent, border}});
  }

  void EnterSection(Section section) {
    // Everything open is closed before section_ changes, so it lands in the section where it
    // began.
    FlushParagraph();
    CloseTable();
    section_ = section;
  }

  // A block element ends the paragraph it stands in.
  void BlockElement(Block block) {
    FlushParagraph();
    Emit(std::move(block));
  }

  void StartTag(const Token& tag) {
    const std::string& name = tag.name;
    // Sections are switched even while skipping, so their ends are found.
    if (name == "pageheader") return EnterSection(Section::kHeader);
    if (name == "pagefooter") return EnterSection(Section::kFooter);
    if (name == "raw") {
      // The content is taken here even while skipping, because it is not markup, and tags or text
      // inside it must not be handled as such.
      std::string bytes = tokenizer_.ReadContentUntilEndTag("raw");
      if (tokenizer_.utf8()) bytes = ToCodePage(FromUtf8(bytes)); // the printer takes its code page
      if (!Skipping()) BlockElement({Raw{std::move(bytes)}});
      return;
    }
    if (name == "title") {
      std::string title = tokenizer_.ReadContentUntilEndTag("title");
      // The first title that is not empty is kept. The body pass reads past the title too, so that
      // it does not print as text.
      if (mode_ == Mode::kFrame && frame_.title.empty()) frame_.title = tokenizer_.Decode(title);
      return;
    }
    if (Skipping()) return;
    if (name == "p") return OpenParagraph(AlignOf(tag.Find("align"), DefaultAlign()));
    if (name == "br") {
      if (paragraph_) return InlineRun(Run::Kind::kLineBreak);
      return Emit({LineBreak{}});
    }
    if (name == "pagenumber") return InlineRun(Run::Kind::kPageNumber);
    if (name == "font") {
      FontEntry entry;
      if (auto* face = tag.Find("face")) entry.face = *face;
      entry.points = Number(tag.Find("pts"), 0);
      // Positive pts win over size; a size that cannot be read counts as 3, which is 12 points.
      if (entry.points <= 0 && tag.Find("size")) entry.points = PointsForHtmlSize(Number(tag.Find("size"), 3));
      // The entry is pushed even when it sets nothing, so that its end tag removes this one and
      // not an outer one.
      style_.fonts.push_back(std::move(entry));
      return;
    }
    if (name == "b" || name == "strong") return void(++style_.bold);
    if (name == "i" || name == "em") return void(++style_.italic);
    if (name == "u") return void(++style_.underline);
    if (name == "img") return ImageTag(tag);
    if (name == "barcode") return BarcodeTag(tag);
    if (name == "logo") {
      if (cell_) return; // logos print outside tables only
      Logo logo;
      if (auto* n = tag.Find("name")) logo.name = *n;
      logo.xScale = Number(tag.Find("xscale"), 1);
      logo.yScale = Number(tag.Find("yscale"), 1);
      return BlockElement({std::move(logo)});
    }
    if (name == "pagebreak") {
      if (section_ != Section::kBody || cell_) return;
      // A row still waiting for its next cell is sent out first, so it stays before the break. The
      // table remains open, and rows after the break still belong to it.
      CloseRow();
      return BlockElement({PageBreak{}});
    }
    if (name == "table") {
      if (inTable_) return; // a table inside a table: its cells join the outer one
      int width = Percent(tag.Find("width"));
      return OpenTable(width ? width : 100, Flag(tag.Find("border")));
    }
    if (name == "tr") {
      if (!inTable_) OpenTable(100, false);
      CloseRow();
      row_.emplace();
      return;
    }
    if (name == "td" || name == "th") {
      if (!inTable_) OpenTable(100, false);
      if (!row_) row_.emplace();
      CloseCell();
      // Text that stood in the row but outside a cell is flushed before cell_ is set, so it goes
      // out as a block of its own, ahead of the row, instead of landing in the new cell.
      FlushParagraph();
      cell_.emplace();
      cell_->widthPercent = Percent(tag.Find("width"));
      cell_->align = AlignOf(tag.Find("align"));
      cell_->border = Flag(tag.Find("border"));
      // Saved before a heading cell adds its bold, so CloseCell ends that bold too.
      cellStyle_ = style_;
      if (name == "th") ++style_.bold;
      return;
    }
    // Anything else (html, head, body, unknown tags) is skipped; its text stays.
  }

  void EndTag(const std::string& name) {
    if (name == "pageheader" || name == "pagefooter") return EnterSection(Section::kBody);
    if (Skipping()) return;
    if (name == "p") return FlushParagraph();
    if (name == "font") {
      if (!style_.fonts.empty()) style_.fonts.pop_back();
      return;
    }
    // A stray end tag leaves the count at zero; a negative count would cancel the next start tag.
    if (name == "b" || name == "strong") return void(style_.bold = std::max(0, style_.bold - 1));
    if (name == "i" || name == "em") return void(style_.italic = std::max(0, style_.italic - 1));
    if (name == "u") return void(style_.underline = std::max(0, style_.underline - 1));
    if (name == "td" || name == "th") return CloseCell();
    if (name == "tr") return CloseRow();
    if (name == "table") return CloseTable();
  }

  void ImageTag(const Token& tag) {
    const std::u16string* src = tag.Find("src");
    if (!src || src->empty()) return;
    Image image;
    image.path = options_.resolveImagePath ? options_.resolveImagePath(*src) : ToUtf8(*src);
    image.width = Number(tag.Find("width"), -1);
    image.height = Number(tag.Find("height"), -1);
    // One missing or non-positive side discards both, so a width of 200 without a height has no
    // effect.
    if (image.width <= 0 || image.height <= 0) image.width = image.height = -1; // its own size
    image.align = AlignOf(tag.Find("align"), DefaultAlign());
    BlockElement({std::move(image)});
  }

  void BarcodeTag(const Token& tag) {
    Barcode barcode;
    if (auto* type = tag.Find("type")) barcode.type = Ascii(*type);
    if (auto* data = tag.Find("data")) barcode.data = *data;
    barcode.height = Number(tag.Find("height"), 0);
    barcode.narrowWidth = Number(tag.Find("narrow-width"), 0);
    barcode.wideWidth = Number(tag.Find("wide-width"), 0);
    barcode.textVisible = Flag(tag.Find("text-visible"));
    barcode.align = AlignOf(tag.Find("align"), DefaultAlign());
    // Without data no block is made, and an open paragraph carries on undisturbed.
    if (barcode.data.empty()) return;
    BlockElement({std::move(barcode)});
  }

  void Finish() {
    // Closing what is still open queues the last blocks, which Next hands out after ended_ stops
    // its loop.
    EnterSection(Section::kBody);
    ended_ = true;
  }

  Tokenizer tokenizer_;
  ParseOptions options_;
  Mode mode_;
  bool ended_ = false;
  Section section_ = Section::kBody;
  StyleState style_;
  StyleState cellStyle_;
  std::optional<Paragraph> paragraph_;
  // An open cell implies an open row, and an open row an open table; the Close methods keep this
  // by closing from the inside out.
  bool inTable_ = false;
  std::optional<Row> row_;
  std::optional<Cell> cell_;
  std::deque<Block> pending_;
  DocumentFrame frame_;
};

DocumentFrame ScanDocumentFrame(ByteReader& reader, const ParseOptions& options) {
  TreeBuilder builder(reader, options, TreeBuilder::Mode::kFrame);
  return builder.TakeFrame();
}

// ByteReader cannot be copied, so blocks are read from the caller's reader, which has to outlive
// this object.
MarkupBody::MarkupBody(ByteReader& reader, const ParseOptions& options)
    : builder_(std::make_unique<TreeBuilder>(reader, options, TreeBuilder::Mode::kBody)) {}

// Defined here because destroying builder_ needs the complete TreeBuilder.
MarkupBody::~MarkupBody() = default;

bool MarkupBody::Next(Block* block) { return builder_->Next(block); }

} // namespace quillory::vellum
