#include "core/features/training/parsers/xml_document.h"

#include <QXmlStreamReader>
#include <unordered_map>

#include "core/kernel/errors.h"

namespace kestrun::xml {

namespace {
constexpr size_t kMaxDepth = 256;
}  // namespace

const QString* Element::attribute(QStringView name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

void Element::appendText(std::string& out) const {
  size_t t = 0;
  for (size_t c = 0; c <= children.size(); ++c) {
    while (t < texts_.size() && texts_[t].first == c) out += texts_[t++].second;
    if (c < children.size()) children[c].appendText(out);
  }
}

std::string Element::textUtf8() const {
  if (children.empty() && texts_.size() == 1) return texts_.front().second;
  std::string out;
  appendText(out);
  return out;
}

QString Element::text() const { return QString::fromStdString(textUtf8()); }

// Reads the plain XML that exporters write, without QXmlStreamReader: ASCII markup, elements and attributes,
// text with the predefined entities, an optional UTF-8 declaration. Whatever lies outside that (comments,
// CDATA, DTDs, other encodings, any non-ASCII byte) and every fault makes it give up, so that the stream
// reader reads the document instead and words the error; what it accepts, it builds exactly as that would.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string_view s) : s_(s) {}

  bool build(std::unique_ptr<Element>& root) {
    if (!declaration()) return false;
    skipSpace();
    if (!at('<') || !nameStart(peek(1))) return false;
    std::vector<Element*> open;
    std::vector<std::string_view> openNames;
    while (true) {
      if (at('<')) {
        if (peek(1) == '/') {
          if (!endTag(openNames)) return false;
          open.pop_back();
          popBindings();
          if (open.empty()) break;
          continue;
        }
        if (open.size() >= kMaxDepth) return false;  // the stream reader reports it with its line
        Element e;
        std::string_view qualified;
        bool empty = false;
        if (!startTag(e, qualified, empty)) return false;
        Element* placed;
        if (open.empty()) {
          root = std::make_unique<Element>(std::move(e));
          placed = root.get();
        } else {
          open.back()->children.push_back(std::move(e));
          placed = &open.back()->children.back();
        }
        if (empty) {
          popBindings();
          if (open.empty()) break;
          continue;
        }
        open.push_back(placed);
        openNames.push_back(qualified);
        continue;
      }
      if (pos_ >= s_.size()) return false;  // unclosed elements
      if (!text(*open.back())) return false;
    }
    skipSpace();
    return pos_ == s_.size();
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
  // In-scope prefix bindings, innermost last, and how many each open element (and the one being read) added.
  std::vector<std::pair<std::string_view, QString>> bindings_;
  std::vector<size_t> bindingCounts_;
  std::unordered_map<std::string_view, QString> names_;
  std::string pending_;

  char peek(size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
  bool at(char c) const { return peek() == c; }
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
  void skipSpace() {
    while (pos_ < s_.size() && space(s_[pos_])) ++pos_;
  }
  bool literal(std::string_view text) {
    if (s_.substr(pos_, text.size()) != text) return false;
    pos_ += text.size();
    return true;
  }

  const QString& interned(std::string_view bytes) {
    auto it = names_.find(bytes);
    if (it == names_.end()) it = names_.emplace(bytes, QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))).first;
    return it->second;
  }

  // A name with at most one colon between two non-empty parts.
  bool qualifiedName(std::string_view& prefix, std::string_view& local) {
    const size_t start = pos_;
    if (!nameStart(peek())) return false;
    while (nameChar(peek())) ++pos_;
    if (at(':')) {
      prefix = s_.substr(start, pos_ - start);
      ++pos_;
      const size_t localStart = pos_;
      if (!nameStart(peek())) return false;
      while (nameChar(peek())) ++pos_;
      local = s_.substr(localStart, pos_ - localStart);
      return !at(':');
    }
    prefix = {};
    local = s_.substr(start, pos_ - start);
    return true;
  }

  // `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>`, the last two optional; none at all is fine.
  bool declaration() {
    if (!literal("<?xml")) return !s_.starts_with("<?");
    auto pseudoAttribute = [this](std::string_view name, std::string_view& value) {
      const size_t before = pos_;
      skipSpace();
      if (pos_ == before || !literal(name)) return false;
      skipSpace();
      if (!literal("=")) return false;
      skipSpace();
      const char quote = peek();
      if (quote != '"' && quote != '\'') return false;
      const size_t end = s_.find(quote, pos_ + 1);
      if (end == std::string_view::npos) return false;
      value = s_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      return true;
    };
    auto lowered = [](std::string_view v) {
      std::string out(v);
      for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      return out;
    };
    std::string_view value;
    if (!pseudoAttribute("version", value) || value != "1.0") return false;
    size_t mark = pos_;
    if (pseudoAttribute("encoding", value)) {
      if (lowered(value) != "utf-8") return false;
      mark = pos_;
    } else {
      pos_ = mark;
    }
    if (pseudoAttribute("standalone", value)) {
      if (value != "yes" && value != "no") return false;
    } else {
      pos_ = mark;
    }
    skipSpace();
    return literal("?>");
  }

  // Plain attribute text: printable ASCII without markup or references (those the stream reader normalises).
  static bool plainValue(std::string_view v) {
    for (char c : v)
      if (c < 0x20 || c > 0x7e || c == '<' || c == '&') return false;
    return true;
  }

  bool startTag(Element& e, std::string_view& qualified, bool& empty) {
    ++pos_;  // '<'
    const size_t nameStartAt = pos_;
    std::string_view prefix, local;
    if (!qualifiedName(prefix, local)) return false;
    qualified = s_.substr(nameStartAt, pos_ - nameStartAt);
    if (prefix == "xmlns") return false;
    size_t added = 0;
    std::vector<std::string_view> seen;
    while (true) {
      const size_t before = pos_;
      skipSpace();
      if (at('>')) {
        ++pos_;
        break;
      }
      if (at('/')) {
        if (peek(1) != '>') return false;
        pos_ += 2;
        empty = true;
        break;
      }
      if (pos_ == before) return false;  // attributes are set apart by white space
      const size_t attributeAt = pos_;
      std::string_view attributePrefix, attributeLocal;
      if (!qualifiedName(attributePrefix, attributeLocal)) return false;
      const std::string_view name = s_.substr(attributeAt, pos_ - attributeAt);
      for (std::string_view other : seen)
        if (other == name) return false;
      seen.push_back(name);
      skipSpace();
      if (!literal("=")) return false;
      skipSpace();
      const char quote = peek();
      if (quote != '"' && quote != '\'') return false;
      const size_t end = s_.find(quote, pos_ + 1);
      if (end == std::string_view::npos) return false;
      const std::string_view value = s_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      if (!plainValue(value)) return false;
      const QString valueText = QString::fromLatin1(value.data(), qsizetype(value.size()));
      if (name == "xmlns") {
        bindings_.emplace_back(std::string_view(), valueText);
        ++added;
      } else if (attributePrefix == "xmlns") {
        if (value.empty()) return false;
        bindings_.emplace_back(attributeLocal, valueText);
        ++added;
      } else {
        e.attributes.emplace_back(QString::fromLatin1(name.data(), qsizetype(name.size())), valueText);
      }
    }
    bindingCounts_.push_back(added);
    if (!prefix.empty()) e.prefix = interned(prefix);
    e.localName = interned(local);
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
      if (it->first == prefix) {
        e.namespaceUri = it->second;
        break;
      }
    return true;
  }

  void popBindings() {
    bindings_.resize(bindings_.size() - bindingCounts_.back());
    bindingCounts_.pop_back();
  }

  bool endTag(std::vector<std::string_view>& openNames) {
    pos_ += 2;  // "</"
    if (openNames.empty() || !literal(openNames.back())) return false;
    if (nameChar(peek()) || at(':')) return false;  // a longer name
    skipSpace();
    if (!literal(">")) return false;
    openNames.pop_back();
    return true;
  }

  // Character data up to the next tag, line ends normalised and the predefined entities replaced.
  bool text(Element& e) {
    const size_t start = pos_;
    const size_t end = s_.find('<', pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view raw = s_.substr(start, end - start);
    pos_ = end;
    bool plain = true;
    for (char c : raw) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c > 0x7e) return false;
      if (c == '&' || c == '\r') plain = false;
      if (c == '>') return false;  // "]]>" may not stand in text; a lone '>' is rare enough to leave
    }
    std::string piece;
    if (plain) {
      piece.assign(raw);
    } else {
      piece.reserve(raw.size());
      for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
          piece += '\n';
          if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else if (c == '&') {
          const size_t semi = raw.find(';', i);
          if (semi == std::string_view::npos) return false;
          const std::string_view name = raw.substr(i + 1, semi - i - 1);
          if (name == "lt") piece += '<';
          else if (name == "gt") piece += '>';
          else if (name == "amp") piece += '&';
          else if (name == "quot") piece += '"';
          else if (name == "apos") piece += '\'';
          else return false;
          i = semi;
        } else {
          piece += c;
        }
      }
    }
    if (piece.empty()) return true;
    e.texts_.emplace_back(e.children.size(), std::move(piece));
    return true;
  }
};

Document Document::parse(const QByteArray& utf8) {
  Document doc;
  if (TreeBuilder(std::string_view(utf8.constData(), size_t(utf8.size()))).build(doc.root_)) return doc;
  return parseWithStreamReader(utf8);
}

Document Document::parseWithStreamReader(const QByteArray& utf8) {
  QXmlStreamReader reader(utf8);
  reader.setNamespaceProcessing(false);
  Document doc;
  // Open elements, innermost last, with the prefix bindings each one declares.
  std::vector<Element*> open;
  std::vector<std::vector<std::pair<QString, QString>>> scopes;
  auto resolve = [&scopes](const QString& prefix) -> QString {
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
      for (auto it = scope->rbegin(); it != scope->rend(); ++it)
        if (it->first == prefix) return it->second;
    return {};
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        // The tree is freed and read recursively: a bound on the depth keeps that off the stack's limit.
        if (open.size() >= kMaxDepth)
          throw FormatError("XML error at line " + std::to_string(reader.lineNumber()) + ": elements nested deeper than " +
                            std::to_string(kMaxDepth));
        Element e;
        e.prefix = reader.prefix().toString();
        e.localName = reader.name().toString();
        std::vector<std::pair<QString, QString>> bindings;
        for (const QXmlStreamAttribute& a : reader.attributes()) {
          const QStringView q = a.qualifiedName();
          if (q == u"xmlns")
            bindings.emplace_back(QString(), a.value().toString());
          else if (q.startsWith(u"xmlns:"))
            bindings.emplace_back(q.mid(6).toString(), a.value().toString());
          else
            e.attributes.emplace_back(q.toString(), a.value().toString());
        }
        scopes.push_back(std::move(bindings));
        e.namespaceUri = resolve(e.prefix);
        if (open.empty()) {
          doc.root_ = std::make_unique<Element>(std::move(e));
          open.push_back(doc.root_.get());
        } else {
          Element* parent = open.back();
          parent->children.push_back(std::move(e));
          open.push_back(&parent->children.back());
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        open.pop_back();
        scopes.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (!open.empty()) {
          Element* e = open.back();
          const std::string piece = reader.text().toUtf8().toStdString();
          if (!e->texts_.empty() && e->texts_.back().first == e->children.size())
            e->texts_.back().second += piece;
          else
            e->texts_.emplace_back(e->children.size(), piece);
        }
        break;
      default:
        break;
    }
  }
  if (reader.hasError())
    throw FormatError("XML error at line " + std::to_string(reader.lineNumber()) + ", column " +
                      std::to_string(reader.columnNumber()) + ": " + reader.errorString().toStdString());
  if (!doc.root_) throw FormatError("XML error: no root element");
  return doc;
}

}  // namespace kestrun::xml
