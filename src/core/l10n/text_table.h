#pragma once
// The generated text table's row shape; read only through AppLocalizations.
#include "core/l10n/text_key.h"

namespace kestrun::l10n_detail {

struct TextForms {
  const char* oneOrPlain;  // the text, or the one-form of a counted text
  const char* other;       // the other-form of a counted text, nullptr for a plain text
};

struct TextEntry {
  const char* key;
  bool counted;
  TextForms forms[2];  // English, Finnish
};

extern const TextEntry kTextTable[kTextKeyCount];

}  // namespace kestrun::l10n_detail
