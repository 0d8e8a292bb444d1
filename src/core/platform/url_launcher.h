#pragma once
// Opens addresses outside the app (the system browser). The desktop launcher lives with the views; core
// services get one handed in, and tests hand in a fake.
#include <QString>

namespace kestrun {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether the platform has something that opens this address.
  virtual bool canLaunch(const QString& url) = 0;
  // Opens the address in an external application; false when nothing opened it.
  virtual bool launch(const QString& url) = 0;
};

}  // namespace kestrun
