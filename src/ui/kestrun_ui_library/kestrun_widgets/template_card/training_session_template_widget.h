#pragma once
// The card of one structured workout template: title, planned values as small chips, description, tags
// and the structure. Two layouts: an adaptive tile that keeps what fits the height a dashboard tile gives
// it (the strip first, then chips, description and tags), and a full card whose header expands into the
// list of steps.
#include <QWidget>

#include "core/kestrun_widgets/template_card_rules.h"
#include "core/kestrun_widgets/training_session_template_data.h"

class QVariantAnimation;

namespace kestrun {

class WorkoutStructureStrip;

class TrainingSessionTemplateWidget : public QWidget {
  Q_OBJECT
 public:
  TrainingSessionTemplateWidget(TrainingSessionTemplateData data, TrainingSessionTemplateConfiguration configuration,
                                bool tile, QWidget* parent = nullptr);

  const TrainingSessionTemplateData& data() const { return data_; }
  bool isTile() const { return tile_; }

  // Tile: when the parent gives no height bound (a scrolling column) the height counts as infinite.
  void setUnboundedHeight(bool unbounded);
  TemplateTileLayout tileLayout() const { return tileLayout_; }
  WorkoutStructureStrip* strip() const { return strip_; }

  // Full card: starts collapsed; a tap on the header flips it with a 300 ms size transition.
  bool isExpanded() const { return expanded_; }
  void toggleExpanded();
  QWidget* header() const { return header_; }
  QWidget* expandedContent() const { return expandable_; }
  // The rows of the structure list, one per top-level step (null until built).
  QWidget* structureList() const { return structureList_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  void buildTile();
  void buildFull();
  void applyTileLayout();

  TrainingSessionTemplateData data_;
  TrainingSessionTemplateConfiguration configuration_;
  bool tile_;
  bool unbounded_ = false;
  bool expanded_ = false;
  TemplateTileLayout tileLayout_;
  QWidget* body_ = nullptr;
  WorkoutStructureStrip* strip_ = nullptr;
  QWidget* stripGap_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* chipsGap_ = nullptr;
  QWidget* description_ = nullptr;
  QWidget* descriptionGap_ = nullptr;
  QWidget* tags_ = nullptr;
  QWidget* tagsGap_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* expandable_ = nullptr;
  QWidget* structureList_ = nullptr;
  class GlyphLabel* chevron_ = nullptr;
  QVariantAnimation* reveal_ = nullptr;
};

}  // namespace kestrun
