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

void Element::appendText(QString& out) const {
  size_t t = 0;
  for (size_t c = 0; c <= children.size(); ++c) {
    while (t < texts_.size() && texts_[t].first == c) out += texts_[t++].second;
    if (c < children.size()) children[c].appendText(out);
  }
}

QString Element::text() const {
  if (children.empty() && texts_.size() == 1) return texts_.front().second;
  QString out;
  appendText(out);
  return out;
}

Document Document::parse(const QByteArray& utf8) {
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
          if (!e->texts_.empty() && e->texts_.back().first == e->children.size())
            e->texts_.back().second += reader.text();
          else
            e->texts_.emplace_back(e->children.size(), reader.text().toString());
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
