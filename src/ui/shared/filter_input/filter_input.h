#pragma once
// The one filter editor of every query editor: the current filters as chips, a text line in the filter
// text language with its options panel (text mode) or the visual form (visual mode), and, on a desktop, a
// menu to the saved filters. Every change of the list goes to one callback; the editor keeps its own copy.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/shared/filter_input/filter_editor_services.h"

namespace kestrun {

class AnimatedReveal;
class FilterAddChip;
class FilterEditorVisual;
class FilterOptionsPanel;
class KestrunDenseTextField;
class KestrunFilterChip;
class KestrunIconButton;

class FilterInput : public QWidget {
  Q_OBJECT
 public:
  using FiltersChanged = std::function<void(const std::vector<KestrunFilter>&)>;
  // `filters` is copied; a later change of the caller's list is not taken over.
  FilterInput(std::vector<KestrunFilter> filters, FiltersChanged onFiltersChanged, QWidget* parent = nullptr,
              FilterEditorServices services = {});
  ~FilterInput() override;

  const std::vector<KestrunFilter>& filters() const { return filters_; }
  bool isTextMode() const { return textMode_; }
  const std::optional<KestrunFilter>& editingFilter() const { return editing_; }
  const std::vector<std::string>& suggestions() const { return suggestions_; }
  int selectedSuggestionIndex() const { return highlighted_; }
  bool showMobileInput() const { return showMobileInput_; }
  bool isPhoneLayout() const { return phone_; }

  // Present in the current layout only (null otherwise).
  KestrunDenseTextField* field() const { return field_; }
  AnimatedReveal* saveButton() const { return saveReveal_; }
  KestrunIconButton* saveIcon() const { return saveIcon_; }
  KestrunIconButton* modeButton() const { return modeButton_; }
  QWidget* modeLink() const { return modeLink_; }
  KestrunIconButton* menuButton() const { return menuButton_; }
  FilterOptionsPanel* optionsPanel() const { return panel_; }
  FilterEditorVisual* visualEditor() const { return visual_; }
  FilterAddChip* addChip() const { return addChip_; }
  std::vector<KestrunFilterChip*> chips() const;

  // What the controls do.
  void toggleFilterMode();
  void editFilter(const KestrunFilter& filter);
  void removeFilter(const std::string& id);
  void chooseOption(int index);
  void selectText();
  void toggleMobileInput();
  void showFilterContextMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QWidget* buildTextInput(bool phone);
  void rebuildChips();
  void checkLayoutClass();
  void onTextChanged(const QString& text);
  void computeOptions(const QString& text);
  void refreshPanel();
  void refreshSaveButton();
  void setFieldText(const QString& text, bool focus);
  void addFilter(const QString& text);
  void handleVisualFilterCreated(const KestrunFilter& filter);
  void handleEnter();
  // Reports the list; false when the editor was destroyed meanwhile.
  bool notifyAlive();
  void showSavedFilters();

  std::vector<KestrunFilter> filters_;
  FiltersChanged onFiltersChanged_;
  FilterEditorServices services_;
  bool textMode_ = true;
  std::optional<KestrunFilter> editing_;
  std::vector<std::string> suggestions_;
  bool keysShown_ = false;
  int highlighted_ = -1;
  bool showMobileInput_ = false;
  bool phone_ = false;
  QString text_;
  bool fieldFocused_ = false;
  int lookupGeneration_ = 0;

  QWidget* content_ = nullptr;
  QWidget* chipBox_ = nullptr;
  bool chipBoxPhone_ = false;
  KestrunDenseTextField* field_ = nullptr;
  AnimatedReveal* saveReveal_ = nullptr;
  KestrunIconButton* saveIcon_ = nullptr;
  KestrunIconButton* modeButton_ = nullptr;
  QWidget* modeLink_ = nullptr;
  KestrunIconButton* menuButton_ = nullptr;
  FilterOptionsPanel* panel_ = nullptr;
  FilterEditorVisual* visual_ = nullptr;
  FilterAddChip* addChip_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The syntax help of the text mode, one item per line.
QString filterSyntaxHelpText();

// Fills the widget editors' filter hook with this editor, so they show their "Filters" sections.
void registerFilterEditor();

}  // namespace kestrun
