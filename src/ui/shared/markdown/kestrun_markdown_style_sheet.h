#pragma once
// The one markdown style sheet of the app: text styles and colours of every markdown element, built
// from the theme in force.
#include <QColor>
#include <array>

#include "ui/kestrun_ui_library/theme/app_theme.h"

namespace kestrun {

struct MarkdownStyleSheet {
  TextStyle p;
  std::array<TextStyle, 6> h;
  TextStyle code;  // inline code
  QColor codeBackground;
  QColor codeBlockBackground, codeBlockBorder;
  double codeBlockRadius = 8;
  TextStyle blockquote;
  QColor blockquoteBackground, blockquoteBar;
  double blockquoteBarWidth = 2.5;
  TextStyle listBullet;
  TextStyle em, strong, del;
  QColor delDecoration;
  TextStyle a;  // links: drawn underlined, inert
  TextStyle checkbox;
  TextStyle img;  // an image's alternative text
  TextStyle tableHead, tableBody;
  QColor tableBorder;
  double tableBorderWidth = 0.5;
  QColor horizontalRule;
  double horizontalRuleWidth = 0.5;
  bool tableColumnsIntrinsic = false;  // columns take their content widths instead of sharing the view's
};

MarkdownStyleSheet createKestrunMarkdownStyleSheet(const AppTheme& theme);

}  // namespace kestrun
