#pragma once
// Query parameters of a link as the browser's return carries them, and the link's loggable text.
#include <QUrl>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrun {

// Keys in the order of their first appearance; a repeated key keeps its last value. Keys and values are
// percent-decoded with "+" read as a blank; an element without "=" is a key with an empty value, and
// empty elements and elements starting with "=" are skipped.
using LinkQueryParameters = std::vector<std::pair<std::string, std::string>>;
LinkQueryParameters decodeLinkQuery(const QUrl& url);
std::optional<std::string> linkQueryValue(const LinkQueryParameters& parameters, const std::string& key);

// The link's text with the values of the keys "code" and "state" (in any case) replaced by "redacted".
// A link without query parameters gives its plain text.
std::string loggableLink(const QUrl& url);

}  // namespace kestrun
