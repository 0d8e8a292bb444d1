#pragma once
// The UI library's text inputs with their per-device metrics: the outlined field, the dense field, the
// typed-date field and two fields with their own save flow.
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/ui_rules/control_metrics.h"

class QPlainTextEdit;
class QVariantAnimation;

namespace kestrun {

class DeviceClassTracker;
class KestrunIconButton;

enum class KestrunTextFieldType { text, number };
enum class KestrunFieldVariant { outline };

KestrunTextFieldMetrics textFieldMetricsFor(const QWidget* context);

// Outlined frame around a line edit (or a plain-text edit for multi-line fields), drawn by hand:
// radius 8, 1 px enabled border, 2 px focused border, red with an error; the label sits in the top border.
class OutlinedFieldBase : public QWidget {
  Q_OBJECT
 public:
  enum class Border { outline, underline };
  struct Config {
    QString label{};
    QString hint{};
    QString errorText{};
    int minLines = 1;
    std::optional<int> maxLines = 1;
    bool enabled = true;
    bool dense = false;
    bool dateField = false;
    bool obscure = false;
    Border border = Border::outline;
    bool clearFocusOnOutsideTap = true;
  };
  OutlinedFieldBase(Config config, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  void setErrorText(const QString& error);
  QString errorText() const { return config_.errorText; }
  bool isMultiline() const { return config_.minLines >= 2; }
  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return plain_; }
  QWidget* editor() const;
  // Keeps only what the filter lets through, as the user types.
  void setInputFilter(std::function<QString(const QString&)> filter);
  void setSuffixWidget(QWidget* suffix);
  // A leading icon or widget before the text.
  void setPrefixWidget(QWidget* prefix);
  KestrunTextFieldMetrics metrics() const;
  double contentVerticalPadding() const;
  int labelInset() const;  // room above the border for the floated label
  QSize sizeHint() const override;

 signals:
  void textChanged(const QString& text);
  void submitted(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void applyMetrics();
  // Room below the border for the error text: one line, or as many as a long message wraps to.
  int errorHeight() const;

  Config config_;

 private:
  void onEdited();

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  QWidget* suffix_ = nullptr;
  QWidget* prefix_ = nullptr;
  std::function<QString(const QString&)> filter_;
  DeviceClassTracker* tracker_;
  bool filtering_ = false;
};

class KestrunTextField : public OutlinedFieldBase {
  Q_OBJECT
 public:
  KestrunTextField(const QString& label = {}, const QString& hint = {}, QWidget* parent = nullptr);
  KestrunTextField(Config config, QWidget* parent = nullptr);
};

class KestrunDenseTextField : public OutlinedFieldBase {
  Q_OBJECT
 public:
  KestrunDenseTextField(const QString& label = {}, const QString& hint = {}, QWidget* parent = nullptr);
  KestrunDenseTextField(Config config, std::optional<double> width = {}, std::optional<double> height = {},
                        QWidget* parent = nullptr);

 protected:
  void applyMetrics() override;

 private:
  std::optional<double> width_, height_;
};

class KestrunDateTextField : public OutlinedFieldBase {
  Q_OBJECT
 public:
  explicit KestrunDateTextField(QWidget* parent = nullptr);

 protected:
  void applyMetrics() override;
};

// A value shown as text that turns into a field with a save button; edit mode ends only by saving.
class KestrunSaveableTextField : public QWidget {
  Q_OBJECT
 public:
  KestrunSaveableTextField(const QString& value, std::function<void(const QString&)> onSave, const QString& label = {},
                           const QString& placeholder = {}, std::optional<double> width = {}, QWidget* parent = nullptr);
  bool isEditing() const { return editing_; }
  QString currentValue() const { return current_; }
  void toggleEditMode();
  KestrunDenseTextField* field() const { return field_; }

 protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void rebuild();
  void save();

  QString current_;
  std::function<void(const QString&)> onSave_;
  QString label_, placeholder_;
  std::optional<double> width_;
  bool editing_ = false;
  bool hovered_ = false;
  QWidget* display_ = nullptr;
  QWidget* editRow_ = nullptr;
  KestrunDenseTextField* field_ = nullptr;
  KestrunIconButton* hoverEdit_ = nullptr;
  class ThemedLabel* valueLabel_ = nullptr;
};

// A field whose save button shows only while its text differs from the stored value.
class KestrunTextFieldWithSave : public QWidget {
  Q_OBJECT
 public:
  KestrunTextFieldWithSave(const QString& value, std::function<void(const QString&)> onSave, const QString& label = {},
                           const QString& hint = {}, KestrunTextFieldType type = KestrunTextFieldType::text,
                           int minLines = 1, bool singleLine = false, QWidget* parent = nullptr);
  void setValue(const QString& value);  // the owner's new value replaces unsaved text
  bool isChanged() const { return changed_; }
  QString text() const { return field_->text(); }
  KestrunDenseTextField* field() const { return field_; }
  KestrunIconButton* saveButton() const { return saveButton_; }

 private:
  void onTextChanged();
  void save();

  QString value_;
  std::function<void(const QString&)> onSave_;
  KestrunDenseTextField* field_;
  KestrunIconButton* saveButton_;
  bool changed_ = false;
  bool singleLine_;
};

}  // namespace kestrun
