// Screenshots of the filter editor in both themes at a desktop and a phone width: three chips, the options
// panel open on a metric's values, the visual form with an error, and the phone layout with its input open.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "filter_input_support.h"
#include "kit_test_support.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/filter_input/filter_editor_parts.h"
#include "ui/shared/filter_input/filter_editor_visual.h"
#include "ui/shared/filter_input/filter_input.h"

namespace kestrun::test {
namespace {

struct FilterShotVariant {
  int width;
  bool dark;
  QString tag() const { return QString("%1_%2").arg(dark ? "dark" : "light").arg(width >= 850 ? "desktop" : "phone"); }
};

class FilterInputGallery : public ::testing::TestWithParam<FilterShotVariant> {
 protected:
  void SetUp() override {
    setReduceMotionOverride(true);
    QDir().mkpath(galleryDir() + "/filters");
  }
  void TearDown() override {
    setReduceMotionOverride(std::nullopt);
    ThemeManager::instance().setDarkMode(false);
  }

  FilterInput* open() {
    const FilterShotVariant v = GetParam();
    window_ = makeWindow(v.width, 520, v.dark);
    window_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(16, 16, 16, 16);
    editor_ = new FilterInput(threeFilters(), [](const std::vector<KestrunFilter>&) {}, window_.get(), fixture_.services());
    layout->addWidget(editor_);
    layout->addStretch(1);
    window_->activateWindow();
    drain();
    return editor_;
  }
  void type(const QString& text) {
    editor_->field()->lineEdit()->setFocus();
    drain();
    QTest::keyClicks(editor_->field()->lineEdit(), text);
    drain();
  }
  void shoot(const QString& name) {
    drain();
    saveGrab(window_.get(), "filters/" + name + "_" + GetParam().tag());
  }

  FilterEditorFixture fixture_;
  std::unique_ptr<QWidget> window_;
  FilterInput* editor_ = nullptr;
};

TEST_P(FilterInputGallery, Chips) {
  open();
  ASSERT_EQ(editor_->chips().size(), 3u);
  shoot("chips");
}

TEST_P(FilterInputGallery, OptionsPanelOnValues) {
  open();
  if (editor_->isPhoneLayout()) editor_->toggleMobileInput();
  drain();
  type("training.type = ");
  ASSERT_TRUE(editor_->optionsPanel()->isVisible());
  QTest::keyClick(editor_->field()->lineEdit(), Qt::Key_Down);
  QTest::keyClick(editor_->field()->lineEdit(), Qt::Key_Down);
  shoot("options_values");
}

TEST_P(FilterInputGallery, VisualFormWithAnError) {
  open();
  if (editor_->isPhoneLayout()) editor_->toggleMobileInput();
  editor_->toggleFilterMode();
  drain();
  FilterEditorVisual* form = editor_->visualEditor();
  ASSERT_NE(form, nullptr);
  form->selectMetric(FilterEditorFixture::metric("training.distance"));
  form->valueField()->setText("five km");
  form->validateAndCreateFilter();
  ASSERT_EQ(form->validationError(), "Value must be a number or date");
  shoot("visual_error");
}

class FilterInputPhoneGallery : public FilterInputGallery {};

TEST_P(FilterInputPhoneGallery, InputSectionOpen) {
  open();
  editor_->toggleMobileInput();
  drain();
  type("training.distance > 10000");
  editor_->field()->lineEdit()->clearFocus();
  ASSERT_TRUE(editor_->showMobileInput());
  shoot("phone_input_open");
}

INSTANTIATE_TEST_SUITE_P(Themes, FilterInputGallery,
                         ::testing::Values(FilterShotVariant{1200, false}, FilterShotVariant{1200, true}, FilterShotVariant{390, false}, FilterShotVariant{390, true}),
                         [](const auto& info) { return info.param.tag().toStdString(); });
INSTANTIATE_TEST_SUITE_P(Themes, FilterInputPhoneGallery,
                         ::testing::Values(FilterShotVariant{390, false}, FilterShotVariant{390, true}),
                         [](const auto& info) { return info.param.tag().toStdString(); });

}  // namespace
}  // namespace kestrun::test
