#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "core/config/package_info.h"
#include "core/platform/method_channel.h"
#include "host/host_channels.h"
#include "host/main_host_window.h"
#include "support/temp_env.h"

using namespace kestrun;

namespace {

class HostChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BinaryMessenger::instance().setHandler(kICloudChannel, nullptr);
    BinaryMessenger::instance().setHandler(kScreenshotChannel, nullptr);
  }
  MethodChannel icloud{kICloudChannel};
  MethodChannel screenshots{kScreenshotChannel};
};

EncodableValue sizeArgs(EncodableValue width, EncodableValue height) {
  EncodableMap m;
  m[EncodableValue("width")] = std::move(width);
  m[EncodableValue("height")] = std::move(height);
  return EncodableValue(std::move(m));
}

}  // namespace

TEST_F(HostChannelsTest, ScreenshotChannelResizesAndCapturesPng) {
  MainHostWindow window(false);
  window.setCentralWidget(new QLabel("Kestrun"));
  window.setGeometry(100, 100, 900, 820);
  window.show();

  const QRect before = window.geometry();
  EXPECT_EQ(screenshots.invoke("setSize", sizeArgs(int32_t(1280), 800.0)).kind, MethodResult::Kind::success);
  EXPECT_EQ(window.width(), 1280);
  EXPECT_EQ(window.height(), 800);
  EXPECT_EQ(window.geometry().bottom(), before.bottom());  // the lower-left corner stays

  const MethodResult png = screenshots.invoke("capturePng");
  ASSERT_EQ(png.kind, MethodResult::Kind::success);
  const auto* bytes = png.value.get<std::vector<uint8_t>>();
  ASSERT_NE(bytes, nullptr);
  const QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "PNG");
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), window.centralWidget()->width());
}

TEST_F(HostChannelsTest, ScreenshotChannelErrors) {
  auto* window = new MainHostWindow(false);
  struct Case {
    EncodableValue args;
  } bad[] = {{sizeArgs("1280", int32_t(800))}, {EncodableValue()}, {EncodableValue(EncodableMap{})}};
  for (const auto& c : bad) {
    const MethodResult r = screenshots.invoke("setSize", c.args);
    EXPECT_EQ(r.kind, MethodResult::Kind::error);
    EXPECT_EQ(r.errorCode, "INVALID_ARGUMENTS");
    EXPECT_EQ(r.errorMessage, "Expected width and height as numbers");
  }
  EXPECT_EQ(screenshots.invoke("capturePng").errorCode, "WINDOW_UNAVAILABLE");  // no content yet
  auto* content = new QLabel;
  window->setCentralWidget(content);
  content->resize(100, 0);
  EXPECT_EQ(screenshots.invoke("capturePng").errorCode, "INVALID_WINDOW_SIZE");
  EXPECT_EQ(screenshots.invoke("zoom").kind, MethodResult::Kind::notImplemented);
  delete window;
  const MethodResult gone = screenshots.invoke("capturePng");
  EXPECT_EQ(gone.errorCode, "WINDOW_UNAVAILABLE");
  EXPECT_EQ(gone.errorMessage, "Window reference is unavailable");
}

TEST_F(HostChannelsTest, ICloudUnavailableWithoutCloudRoot) {
  test::ScopedEnv env("KESTRUN_CLOUD_ROOT", std::nullopt);
  MainHostWindow window(false);
  EXPECT_EQ(icloud.invokeMethod("isICloudAvailable"), EncodableValue(false));
  const MethodResult r = icloud.invoke("getICloudDocumentsPath");
  EXPECT_EQ(r.errorCode, "ICLOUD_UNAVAILABLE");
  EXPECT_EQ(r.errorMessage, "iCloud is not available");
  EXPECT_TRUE(r.errorDetails.isNull());
  EXPECT_EQ(icloud.invoke("sync").kind, MethodResult::Kind::notImplemented);
}

TEST_F(HostChannelsTest, ICloudDocumentsFolderIsCreatedOnFirstUse) {
  QTemporaryDir root;
  test::ScopedEnv env("KESTRUN_CLOUD_ROOT", root.path().toStdString());
  MainHostWindow window(false);
  EXPECT_EQ(icloud.invokeMethod("isICloudAvailable"), EncodableValue(true));
  const std::string expected = root.path().toStdString() + "/Documents";
  EXPECT_EQ(icloud.invokeMethod("getICloudDocumentsPath"), EncodableValue(expected));
  EXPECT_TRUE(QDir(QString::fromStdString(expected)).exists());
  EXPECT_EQ(icloud.invokeMethod("getICloudDocumentsPath"), EncodableValue(expected));
}

TEST_F(HostChannelsTest, ICloudFolderThatCannotBeCreatedIsADirectoryError) {
  QTemporaryDir dir;
  const QString rootFile = dir.filePath("root-is-a-file");
  QFile f(rootFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  test::ScopedEnv env("KESTRUN_CLOUD_ROOT", rootFile.toStdString());
  MainHostWindow window(false);
  const MethodResult r = icloud.invoke("getICloudDocumentsPath");
  EXPECT_EQ(r.errorCode, "DIRECTORY_ERROR");
  EXPECT_EQ(r.errorMessage, "Failed to create iCloud directory");
  EXPECT_NE(r.errorDetails.string(), nullptr);
}

TEST_F(HostChannelsTest, SecondaryWindowServesNeitherChannel) {
  MainHostWindow secondary(true);
  EXPECT_THROW(icloud.invoke("isICloudAvailable"), MissingPluginError);
  EXPECT_THROW(screenshots.invoke("capturePng"), MissingPluginError);
}

TEST(HostExecutable, VersionShowsTheProjectVersion) {
  QProcess kestrun;
  kestrun.start(QStringLiteral(KESTRUN_HOST_EXECUTABLE), {QStringLiteral("--version")});
  ASSERT_TRUE(kestrun.waitForFinished(30000));
  EXPECT_EQ(kestrun.exitCode(), 0);
  EXPECT_EQ(kestrun.readAllStandardOutput().trimmed().toStdString(), "Kestrun " + buildVersion());
}
