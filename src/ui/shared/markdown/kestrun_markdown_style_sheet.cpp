#include "ui/shared/markdown/kestrun_markdown_style_sheet.h"

namespace kestrun {
namespace {

TextStyle styled(TextStyle s, int weight, double lineHeight, Argb color) {
  s.weight = weight;
  s.lineHeight = lineHeight;
  s.color = color;
  return s;
}

Argb toArgb(const QColor& c) { return c.rgba(); }

}  // namespace

MarkdownStyleSheet createKestrunMarkdownStyleSheet(const AppTheme& theme) {
  const ColorScheme& scheme = theme.scheme;
  const QColor textColor = theme.isDark() ? QColor(Qt::white) : argb(scheme.onSurface);
  const Argb text = toArgb(textColor);
  auto muted = [&](double opacity) { return withOpacity(textColor, opacity); };
  const TextTheme& t = theme.text;

  MarkdownStyleSheet s;
  s.p = styled(t.bodyMedium, 400, 1.55, text);
  s.p.family = QStringLiteral("Inter");
  s.p.size = 13.5;
  s.h[0] = styled(t.titleLarge, 600, 1.4, text);
  s.h[1] = styled(t.titleMedium, 600, 1.4, text);
  s.h[2] = styled(t.titleSmall, 600, 1.4, text);
  s.h[3] = styled(t.bodyLarge, 600, 1.4, text);
  s.h[4] = styled(t.bodyMedium, 600, 1.4, text);
  s.h[5] = styled(t.bodySmall, 600, 1.4, text);

  const Argb highContainer = scheme.surfaceContainerHigh ? scheme.surfaceContainerHigh : scheme.surface;
  const Argb lowContainer = scheme.surfaceContainerLow ? scheme.surfaceContainerLow : scheme.surface;
  s.code = TextStyle{12, 400, 0, 0, text, QStringLiteral("JetBrainsMono")};
  s.codeBackground = argb(highContainer);
  s.codeBlockBackground = argb(highContainer);
  s.codeBlockBorder = withOpacity(argb(scheme.outlineVariant), 0.6);

  s.blockquote = styled(t.bodyMedium, 400, 1.55, toArgb(muted(0.7)));
  s.blockquote.family = QStringLiteral("Inter");
  s.blockquoteBackground = argb(lowContainer);
  s.blockquoteBar = argb(scheme.outlineVariant);

  s.listBullet = s.p;
  s.em = s.p;
  s.strong = s.p.withWeight(700);
  s.del = s.p;
  s.delDecoration = muted(0.6);
  s.a = styled(t.bodySmall, 400, 1.6, scheme.primary);
  s.checkbox = t.bodySmall.withColor(scheme.primary);
  s.img = t.bodySmall.withColor(text);
  s.tableHead = styled(t.bodySmall, 400, 1.4, text);
  s.tableBody = styled(t.bodySmall, 300, 1.6, text);
  s.tableBorder = withOpacity(argb(scheme.outline), 0.15);
  s.horizontalRule = withOpacity(argb(scheme.outline), 0.3);
  return s;
}

}  // namespace kestrun
