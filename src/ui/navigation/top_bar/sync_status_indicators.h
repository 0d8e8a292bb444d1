#pragma once
// The top bar's two sync chips, shown only while a sync runs: the integration syncs with their per-data-type
// progress, and the hosted cloud sync. Resting the pointer on a chip opens a details card below it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QVariantAnimation;

namespace kestrun {

class KestrunCloudSyncCoordinator;
class SyncProgressSource;

// Where the 400-pixel details card of a chip goes: under the chip, its right edge on the chip's when it would
// leave the window, never closer than 8 pixels to the window's edges.
double syncCardLeft(double chipX, double chipWidth, double windowWidth);

// The details card floating over the window; its content is rebuilt whenever `content` may have changed.
class SyncDetailsOverlay : public QWidget {
  Q_OBJECT
 public:
  SyncDetailsOverlay(QWidget* chip, std::function<QWidget*()> content);
  void rebuild();
  QWidget* content() const { return content_; }

 private:
  void place();
  QPointer<QWidget> chip_;
  std::function<QWidget*()> build_;
  QWidget* content_ = nullptr;
};

// A small rounded chip tinted with the primary colour holding a spinner; outlined while hovered.
class SyncChip : public QWidget {
  Q_OBJECT
 public:
  SyncChip(std::function<QWidget*()> details, QWidget* parent = nullptr);
  ~SyncChip() override;
  bool isHovered() const { return hovered_; }
  SyncDetailsOverlay* overlay() const { return overlay_; }
  void openOverlay();
  void closeOverlay();
  void refreshOverlay();
  QSize sizeHint() const override { return {30, 22}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  std::function<QWidget*()> details_;
  QPointer<SyncDetailsOverlay> overlay_;
  bool hovered_ = false;
};

// The integration syncs: nothing (no size) while none runs or no progress source is registered.
class DesktopWindowTopBarSyncStatus : public QWidget {
  Q_OBJECT
 public:
  explicit DesktopWindowTopBarSyncStatus(std::shared_ptr<SyncProgressSource> source = {}, QWidget* parent = nullptr);
  SyncChip* chip() const { return chip_; }
  // The card's content as the source says now ("No active syncs" when the list is empty).
  QWidget* buildDetails() const;

 private:
  void refresh();
  std::shared_ptr<SyncProgressSource> source_;
  SyncChip* chip_;
};

// The hosted cloud sync: nothing while no coordinator is provided or it does not sync.
class KestrunCloudSyncStatusIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit KestrunCloudSyncStatusIndicator(std::shared_ptr<KestrunCloudSyncCoordinator> coordinator = {},
                                           QWidget* parent = nullptr);
  SyncChip* chip() const { return chip_; }
  bool isActive() const;

 private:
  void refresh();
  std::shared_ptr<KestrunCloudSyncCoordinator> coordinator_;
  SyncChip* chip_;
};

// The spinning refresh icon integration pages show while their manual sync runs: one clockwise turn a second.
class ManualSyncRotatingIcon : public QWidget {
  Q_OBJECT
 public:
  explicit ManualSyncRotatingIcon(char32_t icon, double size = 16, QWidget* parent = nullptr);
  double turns() const { return turns_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  char32_t icon_;
  double size_;
  double turns_ = 0;
  QVariantAnimation* spin_;
};

}  // namespace kestrun
