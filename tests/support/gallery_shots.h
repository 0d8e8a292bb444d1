#pragma once
// Screenshots of widget tests for a person to look at: PNG files under <build>/gallery/, drawn over the
// theme's page background so that transparent areas show what a window would.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::test {

inline QString galleryDir() {
  const QString dir = QString(KESTRUN_BINARY_DIR) + "/gallery";
  QDir().mkpath(dir);
  return dir;
}

inline void saveGrab(QWidget* w, const QString& name) {
  const QPixmap shot = w->grab();
  ASSERT_FALSE(shot.isNull());
  QImage image(shot.size(), QImage::Format_ARGB32);
  image.setDevicePixelRatio(shot.devicePixelRatio());
  image.fill(argb(appTheme().scaffoldBackground));
  QPainter p(&image);
  p.drawPixmap(0, 0, shot);
  p.end();
  ASSERT_TRUE(image.save(galleryDir() + "/" + name + ".png")) << name.toStdString();
}

}  // namespace kestrun::test
