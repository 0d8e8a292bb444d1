#include "core/kernel/service_container.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

#include "core/kernel/errors.h"

namespace kestrun {

void ServiceContainer::moveToUiThread(QObject* object) {
  // Only the thread an object lives on can hand it over; an object with a parent moves with its parent.
  QCoreApplication* app = QCoreApplication::instance();
  if (!object || !app || object->parent() || object->thread() != QThread::currentThread()) return;
  if (object->thread() != app->thread()) object->moveToThread(app->thread());
}

ServiceContainer& ServiceContainer::instance() {
  static ServiceContainer container;
  return container;
}

std::shared_ptr<void> ServiceContainer::putEntry(Entry entry) {
  std::shared_ptr<Entry> stored;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (e->type == entry.type && e->tag == entry.tag) {
        if (!e->instance && e->builder) break;  // lazy and unbuilt: build through find below
        return e->instance;
      }
    }
    if (!contains(entry.type, entry.tag)) {
      stored = std::make_shared<Entry>(std::move(entry));
      entries_.push_back(stored);
    }
  }
  if (!stored) return findEntry(entry.type, entry.tag, true);
  moveToUiThread(stored->object);
  if (stored->lifecycle) stored->lifecycle->onInit();
  return stored->instance;
}

void ServiceContainer::lazyPutEntry(Entry entry) {
  std::lock_guard lock(mutex_);
  if (contains(entry.type, entry.tag)) return;
  entries_.push_back(std::make_shared<Entry>(std::move(entry)));
}

std::shared_ptr<void> ServiceContainer::findEntry(std::type_index type, const std::string& tag, bool required) {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    if (e->type != type || e->tag != tag) continue;
    if (!e->instance && e->builder) {
      auto builder = std::move(e->builder);
      e->builder = nullptr;
      builder(*e);
      moveToUiThread(e->object);
      if (e->lifecycle) e->lifecycle->onInit();
    }
    return e->instance;
  }
  if (!required) return nullptr;
  throw ServiceNotFoundError("\"" + demangledTypeName(type.name()) + "\"" +
                             (tag.empty() ? std::string() : " with tag \"" + tag + "\"") +
                             " not found. You need to register it first.");
}

bool ServiceContainer::contains(std::type_index type, const std::string& tag) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_)
    if (e->type == type && e->tag == tag) return true;
  return false;
}

bool ServiceContainer::removeEntry(std::type_index type, const std::string& tag) {
  std::shared_ptr<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->type == type && (*it)->tag == tag) {
        removed = *it;
        entries_.erase(it);
        break;
      }
    }
  }
  if (!removed) return false;
  if (removed->instance && removed->lifecycle) removed->lifecycle->onClose();
  return true;
}

void ServiceContainer::deleteAll() {
  std::vector<std::shared_ptr<Entry>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(entries_);
  }
  std::exception_ptr first;
  for (const auto& e : all) {
    if (!e->instance || !e->lifecycle) continue;
    try {
      e->lifecycle->onClose();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

std::vector<QObject*> ServiceContainer::objects() const {
  std::lock_guard lock(mutex_);
  std::vector<QObject*> out;
  for (const auto& e : entries_)
    if (e->instance && e->object) out.push_back(e->object);
  return out;
}

size_t ServiceContainer::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kestrun
