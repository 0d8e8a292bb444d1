#pragma once
// The inline control for adding a tag at the end of a row of chips: an add button that expands into a
// one-line field with save and cancel, offering matching catalogue tags in a floating list.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QVariantAnimation;

namespace kestrun {

class KestrunIconButton;

// A tag catalogue row as the field reads it.
struct AbstractTagEntry {
  std::optional<QString> customName;
  QString tagTypeCode;
  QString color;
  QString displayName() const { return customName.value_or(tagTypeCode); }
};

// Suggestions for the typed text (the tag catalogue's own matching rule). A neighbour interface: the tags
// subsystem provides the real one.
class TagSuggestionSource {
 public:
  virtual ~TagSuggestionSource() = default;
  virtual std::vector<AbstractTagEntry> getAbstractTagSuggestions(const QString& text) = 0;
};

class TagInputField : public QWidget {
  Q_OBJECT
 public:
  // Runs `callback` after `ms` (the 50/100 ms follow-ups); default a single-shot timer.
  using Scheduler = std::function<void(int ms, std::function<void()> callback)>;

  TagInputField(std::function<void(const QString&)> onTagSubmitted, double expandedWidth,
                std::shared_ptr<TagSuggestionSource> suggestions, std::optional<char32_t> icon = {},
                Scheduler scheduler = {}, QWidget* parent = nullptr);
  ~TagInputField() override;

  bool isExpanded() const { return expanded_; }
  bool isShowingSuggestions() const { return suggestionsShown_; }
  QLineEdit* textField() const { return field_; }
  QWidget* suggestionList() const { return overlay_; }
  KestrunIconButton* addButton() const { return addButton_; }
  int fieldWidth() const;

  void expand();
  void collapse();
  void handleSubmit();
  void selectSuggestion(const QString& displayName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void onTextChanged();
  void showSuggestionsOverlay();
  void hideSuggestions();
  void layoutField();

  std::function<void(const QString&)> onSubmitted_;
  double expandedWidth_;
  std::shared_ptr<TagSuggestionSource> source_;
  Scheduler scheduler_;
  bool expanded_ = false;
  bool suggestionsShown_ = false;
  std::vector<AbstractTagEntry> suggestions_;
  KestrunIconButton* addButton_;
  QWidget* editor_;
  QLineEdit* field_;
  QPointer<QWidget> overlay_;
  QVariantAnimation* anim_;
  double animValue_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
