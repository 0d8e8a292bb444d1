#pragma once
// Services keyed by type plus an optional tag. Eager and lazy registration, the first registration of a
// key wins, a lookup of a missing key throws, and deleteAll runs every close hook.
//
// Views connect to the registered objects, so a QObject without a parent moves to the UI thread when it
// is registered or built, whichever thread does it: its timers and queued signals then run there.
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace kestrun {

// Controllers and services with start and close hooks.
class Lifecycle {
 public:
  virtual ~Lifecycle() = default;
  virtual void onInit() {}
  virtual void onClose() {}
};

struct ServiceNotFoundError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ServiceContainer {
 public:
  ServiceContainer() = default;
  ServiceContainer(const ServiceContainer&) = delete;
  ServiceContainer& operator=(const ServiceContainer&) = delete;

  // The container of this app instance.
  static ServiceContainer& instance();

  // Registers and starts `service` unless the key is registered; answers the registered instance.
  template <class T>
  std::shared_ptr<T> put(std::shared_ptr<T> service, const std::string& tag = {}) {
    auto entry = makeEntry<T>(tag);
    entry.instance = service;
    entry.lifecycle = lifecycleOf(service.get());
    entry.object = qobjectOf(service.get());
    return std::static_pointer_cast<T>(putEntry(std::move(entry)));
  }

  // Registers a builder run at the first lookup; the result is kept and started.
  template <class T>
  void lazyPut(std::function<std::shared_ptr<T>()> builder, const std::string& tag = {}) {
    auto entry = makeEntry<T>(tag);
    entry.builder = [builder = std::move(builder)](Entry& e) {
      auto built = builder();
      e.lifecycle = lifecycleOf(built.get());
      e.object = qobjectOf(built.get());
      e.instance = std::move(built);
    };
    lazyPutEntry(std::move(entry));
  }

  template <class T>
  std::shared_ptr<T> find(const std::string& tag = {}) {
    return std::static_pointer_cast<T>(findEntry(std::type_index(typeid(T)), tag, true));
  }
  // nullptr when not registered.
  template <class T>
  std::shared_ptr<T> tryFind(const std::string& tag = {}) {
    return std::static_pointer_cast<T>(findEntry(std::type_index(typeid(T)), tag, false));
  }
  template <class T>
  bool isRegistered(const std::string& tag = {}) const {
    return contains(std::type_index(typeid(T)), tag);
  }
  // Removes one entry, running its close hook when it was built.
  template <class T>
  bool remove(const std::string& tag = {}) {
    return removeEntry(std::type_index(typeid(T)), tag);
  }

  // Forced delete of every entry; each built lifecycle object's close hook runs (in registration order).
  // A hook that throws does not stop the others; the first error is rethrown at the end.
  void deleteAll();
  size_t size() const;
  // The built entries that are QObjects, in registration order.
  std::vector<QObject*> objects() const;

 private:
  struct Entry {
    std::type_index type = std::type_index(typeid(void));
    std::string typeName;
    std::string tag;
    std::shared_ptr<void> instance;
    Lifecycle* lifecycle = nullptr;
    QObject* object = nullptr;
    std::function<void(Entry&)> builder;
  };

  template <class T>
  static Entry makeEntry(const std::string& tag) {
    Entry e;
    e.type = std::type_index(typeid(T));
    e.typeName = typeid(T).name();
    e.tag = tag;
    return e;
  }
  template <class T>
  static Lifecycle* lifecycleOf(T* p) {
    if constexpr (std::is_base_of_v<Lifecycle, T>)
      return p;
    else if constexpr (std::is_polymorphic_v<T>)
      return dynamic_cast<Lifecycle*>(p);
    else
      return nullptr;
  }

  template <class T>
  static QObject* qobjectOf(T* p) {
    if constexpr (std::is_base_of_v<QObject, T>)
      return p;
    else if constexpr (std::is_polymorphic_v<T>)
      return dynamic_cast<QObject*>(p);
    else
      return nullptr;
  }
  static void moveToUiThread(QObject* object);

  std::shared_ptr<void> putEntry(Entry entry);
  void lazyPutEntry(Entry entry);
  std::shared_ptr<void> findEntry(std::type_index type, const std::string& tag, bool required);
  bool contains(std::type_index type, const std::string& tag) const;
  bool removeEntry(std::type_index type, const std::string& tag);

  mutable std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;  // registration order
};

// Shorthands for the app instance's container.
template <class T>
std::shared_ptr<T> locate(const std::string& tag = {}) {
  return ServiceContainer::instance().find<T>(tag);
}

}  // namespace kestrun
