// kivdemo: the demonstration window of the engine.
//
//   kivdemo [--library FILE] [--keep-remnants] [--say TEXT]... [--script TEXT]...
//           [--screenshot FILE] [CHARACTER_FILE]...
//
// Each CHARACTER_FILE is loaded at start, as if chosen with the load button;
// the last one loaded is selected. Then each --say TEXT is spoken and each
// --script TEXT evaluated (in the order given) through the input line and the
// two buttons; the remnant check box starts ticked, --keep-remnants unticks it
// first (--strip, which ticked it, is still taken and changes nothing).
// --library names the engine library (see LibraryLocation.h for where it is
// looked for otherwise). --screenshot FILE saves a picture of the window as
// PNG once it is shown, prints one line "NAME X Y WIDTH HEIGHT VISIBLE" per
// named control (its place in the picture) on standard output, and quits.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <cstdio>
#include <utility>
#include <vector>

#include "demo/LibraryLocation.h"
#include "demo/Unit1.h"

namespace {

struct Options {
  QString library;
  bool keepRemnants = false;
  std::vector<std::pair<QString, QString>> actions;  // (button, input)
  QString screenshot;
  QStringList characters;
};

bool ParseOptions(const QStringList& args, Options* o) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    auto value = [&](QString* target) {
      if (i + 1 >= args.size()) return false;
      *target = args[++i];
      return true;
    };
    QString text;
    bool ok = true;
    if (arg == QLatin1String("--library")) {
      ok = value(&o->library);
    } else if (arg == QLatin1String("--keep-remnants")) {
      o->keepRemnants = true;
    } else if (arg == QLatin1String("--strip")) {
      // ticks the box, which starts ticked: taken for command lines that give it
    } else if (arg == QLatin1String("--say") || arg == QLatin1String("--script")) {
      ok = value(&text);
      o->actions.emplace_back(arg == QLatin1String("--say") ? "Button4" : "Button5", text);
    } else if (arg == QLatin1String("--screenshot")) {
      ok = value(&o->screenshot);
    } else if (arg.startsWith(QLatin1Char('-'))) {
      ok = false;
    } else {
      o->characters << arg;
    }
    if (!ok) return false;
  }
  return true;
}

// Saves the window's picture and lists the named controls' places in it.
bool Screenshot(TForm1& form, const QString& file) {
  if (!form.grab().save(file, "PNG")) return false;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (w->window() != &form || w->objectName().isEmpty() ||
        w->objectName().startsWith(QLatin1String("qt_")))
      continue;
    QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
    std::printf("%s %d %d %d %d %d\n", qPrintable(w->objectName()), r.x(), r.y(), r.width(),
                r.height(), w->isVisible() ? 1 : 0);
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(ApplicationTitle());
  Options o;
  if (!ParseOptions(QApplication::arguments(), &o)) {
    std::fprintf(
        stderr,
        "usage: kivdemo [--library FILE] [--keep-remnants] [--say TEXT]... [--script TEXT]...\n"
        "               [--screenshot FILE] [CHARACTER_FILE]...\n");
    return 2;
  }

  TForm1 form(LocateLibrary(o.library));
  form.show();
  for (const QString& file : o.characters) form.LoadCharacterFile(file);
  if (o.keepRemnants) form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
  for (const auto& [button, input] : o.actions) {
    form.findChild<QLineEdit*>(QStringLiteral("Edit7"))->setText(input);
    form.findChild<QPushButton*>(button)->click();
  }
  if (o.screenshot.isEmpty()) return QApplication::exec();

  // Grab once the window is on the display (at most a few seconds).
  QElapsedTimer waiting;
  waiting.start();
  while (!(form.windowHandle() != nullptr && form.windowHandle()->isExposed()) &&
         waiting.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  return Screenshot(form, o.screenshot) ? 0 : 1;
}
