#pragma once
// A small read-only XML tree built with QXmlStreamReader. Namespaces are resolved here rather than by
// the reader, so a prefix that no declaration binds (as some exporters write "ns3:") is kept as a
// prefix with no namespace instead of failing the document. No DTD content and no external entity is
// ever fetched; unresolved entity references contribute no text.
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::xml {

struct Element {
  QString prefix;        // "" when unprefixed
  QString localName;     // the part after the prefix
  QString namespaceUri;  // "" when the prefix (or the default) is bound to nothing
  std::vector<std::pair<QString, QString>> attributes;  // qualified name -> value, namespace declarations excluded
  std::vector<Element> children;                        // child elements in document order

  // The value of an unprefixed attribute, or none.
  const QString* attribute(QStringView name) const;
  // Text and character data at any depth, in document order, white space kept.
  QString text() const;
  // The same text as UTF-8.
  std::string textUtf8() const;
  const Element* lastChild() const { return children.empty() ? nullptr : &children.back(); }

 private:
  friend class Document;
  friend class TreeBuilder;
  // Text pieces (UTF-8) with the number of child elements that precede each.
  std::vector<std::pair<size_t, std::string>> texts_;
  void appendText(std::string& out) const;
};

class Document {
 public:
  // Throws FormatError with the reader's message when the text is not well-formed XML, and when elements
  // nest deeper than 256 levels.
  static Document parse(const QByteArray& utf8);
  // The same through QXmlStreamReader alone; parse reads the plain documents exporters write without it and
  // hands everything else (and every fault) to this.
  static Document parseWithStreamReader(const QByteArray& utf8);
  const Element* root() const { return root_.get(); }

 private:
  std::unique_ptr<Element> root_;
};

}  // namespace kestrun::xml
