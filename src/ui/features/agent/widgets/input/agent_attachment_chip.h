#pragma once
// One attachment of a message as a small chip: icon, label (the attachment's preview text unless a label
// is given) and, with a remove action, a close button.
#include <QWidget>
#include <functional>
#include <optional>

#include "core/features/agent/attachments/models/agent_attachment.h"

namespace kestrun {

class AgentAttachmentChip : public QWidget {
  Q_OBJECT
 public:
  AgentAttachmentChip(AgentAttachmentPtr attachment, std::function<void()> onRemove = {}, bool showTooltip = false,
                      std::optional<QString> label = {}, QWidget* parent = nullptr);

  const AgentAttachmentPtr& attachment() const { return attachment_; }
  QString labelText() const { return label_; }
  QWidget* removeButton() const { return remove_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Metrics {
    int iconSize, horizontalPadding;
    QFont font;
  };
  Metrics metrics() const;

  AgentAttachmentPtr attachment_;
  QString label_;
  QWidget* remove_ = nullptr;
};

}  // namespace kestrun
