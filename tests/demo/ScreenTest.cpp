// The program itself in a virtual X server: kivdemo loads the sample
// character, talks one turn and saves a picture of its window; the picture
// must show every control, and the Japanese captions must be drawn with a
// Japanese font (they differ from a render where no font covers Japanese).
// The pictures stay in the build tree: kivdemo-screen.png and
// kivdemo-screen-nocjk.png beside this test program.
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

namespace {

struct Render {
  QImage picture;
  QMap<QString, QRect> controls;  // visible named controls, in picture coordinates
  QString error;
};

// Runs kivdemo under xvfb-run with the sample character, saying one line,
// and reads its picture and the places of its controls.
Render RunKivdemo(const QString& character, const QString& picture, const QString& fontConfig) {
  Render r;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (!fontConfig.isEmpty()) env.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfig);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("xvfb-run"),
          {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
           QStringLiteral(KIVDEMO_PATH), QStringLiteral("--library"),
           QStringLiteral(KIV_LIBRARY_PATH), QStringLiteral("--say"),
           QString::fromUtf8("こんにちは"), QStringLiteral("--screenshot"), picture, character});
  if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    r.error = QStringLiteral("kivdemo failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return r;
  }
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    QStringList f = line.split(' ');
    if (f.size() == 6 && f[5] == QLatin1String("1"))
      r.controls[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
  }
  r.picture = QImage(picture).convertToFormat(QImage::Format_RGB32);
  if (r.picture.isNull()) r.error = QStringLiteral("no picture in ") + picture;
  return r;
}

int Colours(const QImage& image, const QRect& area) {
  QSet<QRgb> seen;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

int DifferentPixels(const QImage& a, const QImage& b, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

class ScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowShowsEveryControlWithJapaneseText() {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
      QSKIP("xvfb-run is not installed (Debian package xvfb)");
    QTemporaryDir dir;
    std::filesystem::copy(KIV_SOURCE_DIR "/samples/shiori", dir.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    QString character = dir.filePath(QStringLiteral("shiori.chr"));
    const QString artefacts = QStringLiteral(KIV_ARTEFACT_DIR);

    Render cjk = RunKivdemo(character, artefacts + "/kivdemo-screen.png", QString());
    QVERIFY2(cjk.error.isEmpty(), qPrintable(cjk.error));
    const QImage& picture = cjk.picture;
    QVERIFY2(Colours(picture, picture.rect()) > 16, "the picture is blank");

    // Every control is on the picture.
    const char* const names[] = {
        "GroupBox1",    "Edit1",        "Edit2",   "Edit3",     "Edit4",   "Edit5",
        "RadioButton1", "RadioButton2", "Button1", "GroupBox2", "Edit6",   "Label7",
        "ListBox1",     "Button2",      "Button3", "Edit7",     "Label10", "RadioButton3",
        "RadioButton4", "Button4",      "Button5", "CheckBox1", "Label9",  "Memo1"};
    for (const char* name : names) {
      QRect area = cjk.controls.value(QString::fromLatin1(name));
      QVERIFY2(!area.isEmpty(), name);
      QVERIFY2(picture.rect().contains(area), name);
      QVERIFY2(Colours(picture, area) > 1, name);  // something is drawn in it
    }
    // The talk turn is in the log: two lines of text in the memo.
    QRect memo = cjk.controls.value(QStringLiteral("Memo1")).adjusted(4, 4, -24, -4);
    QVERIFY(Colours(picture, memo.adjusted(0, 0, 0, -(memo.height() - 40))) > 4);

    // Without a Japanese font the captions are boxes: the caption strip of
    // the profile group box and the Japanese labels look different.
    Render plain = RunKivdemo(character, artefacts + "/kivdemo-screen-nocjk.png",
                              QStringLiteral(NO_CJK_FONTS_CONF));
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));
    QRect group = cjk.controls.value(QStringLiteral("GroupBox1"));
    QRect caption(group.x(), group.y(), group.width() / 2,
                  cjk.controls.value(QStringLiteral("Label1")).y() - group.y() - 8);
    QVERIFY2(Colours(picture, caption) > 2, "the group box caption is not drawn");
    QVERIFY(caption.isValid() && plain.picture.rect().contains(caption));
    QVERIFY2(DifferentPixels(picture, plain.picture, caption) > 20,
             "the caption looks the same without a Japanese font");
    for (const char* label : {"Label7", "Label9"}) {
      QRect area = cjk.controls.value(QString::fromLatin1(label));
      QVERIFY2(plain.picture.rect().contains(area), label);
      QVERIFY2(DifferentPixels(picture, plain.picture, area) > 20, label);
    }
  }
};

QTEST_GUILESS_MAIN(ScreenTest)
#include "ScreenTest.moc"
