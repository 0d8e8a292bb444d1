#include "ui/navigation/tag_openers.h"

namespace kestrun {

TagOpeners& tagOpeners() {
  static TagOpeners openers;
  return openers;
}

}  // namespace kestrun
