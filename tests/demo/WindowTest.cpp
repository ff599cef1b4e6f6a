// The demonstration window, driven through its widgets on the offscreen
// platform: captions and initial state, a missing library or export, loading,
// selecting and releasing characters, the user profile, talking, script
// evaluation and the stripping of remnants.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "DemoTestSupport.h"
#include "demo/Unit1.h"

using kivdemo::test::EngineLibrary;
using kivdemo::test::PartialStandInLibrary;
using kivdemo::test::StandInLibrary;
using kivdemo::test::StandInRecord;

namespace {

// Decodes the source's UTF-8 literals; the expected captions are Japanese, and a Latin-1
// conversion would give one wrong character for every byte.
QString Ja(const char* utf8) { return QString::fromUtf8(utf8); }

// The two status texts tell whether the library could be bound. They stay plain UTF-8 bytes here
// and go through Ja at each comparison.
const char* const kLoaded = "DLL (libkiv.so) を正常にロード";
const char* const kMissing = "DLL (libkiv.so) が見つからないか、不正な DLL";

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Held by pointer so that a test can destroy the window halfway with FForm.reset() and then
  // check which calls closing it made.
  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<kiv::test::TempDir> FDir;
  QString FChosen;    // what the open dialog answers
  // Open sets this to 0, so the count covers one window and not the whole run.
  int FChooserCalls;  // how often it was asked

  // A shown window on `library`, its open dialog replaced.
  TForm1& Open(const QString& library) {
    FForm = std::make_unique<TForm1>(library);
    FChooserCalls = 0;
    // The lambda reads FChosen at the moment of the click, not when it is installed, so Load can
    // pick a new file for every call. It captures the test object, which outlives the window
    // because cleanup destroys the window explicitly.
    FForm->SetFileChooser([this] {
      ++FChooserCalls;
      return FChosen;
    });
    FForm->show();
    // A window that isn't exposed in time gives a warning and the test goes on; the checks that
    // follow decide.
    if (!QTest::qWaitForWindowExposed(FForm.get())) qWarning("window not exposed");
    return *FForm;
  }

  // Finds a control by its object name and type. A wrong name ends the whole run through qFatal
  // instead of failing one check, so callers may use the result without testing for null. W may be
  // a base class: QAbstractButton finds push buttons, radio buttons and check boxes alike.
  template <typename W>
  W* Get(const char* name) {
    W* w = FForm->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
  }
  QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }
  QPushButton* Button(const char* name) { return Get<QPushButton>(name); }
  QString Status() { return Edit("Edit6")->text(); }
  QStringList Log() {
    QString text = Get<QPlainTextEdit>("Memo1")->toPlainText();
    // Splitting an empty text would give a list with one empty line. The special case makes an
    // empty memo an empty list, so Log().size() is the number of lines written.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }
  void Load(const QString& file) {
    // The answer must be in place before the click, because the chooser runs while the click is
    // being handled.
    FChosen = file;
    Click("Button2");
  }
  // Enters text through events, as a user would, where setText would change the field without any
  // key press. The loop goes by UTF-16 units, so a character outside the basic plane would arrive
  // as two halves; the texts typed here contain none.
  void Type(const char* edit, const QString& text) {
    QLineEdit* e = Edit(edit);
    // Backspace on a full selection empties the field; on a field that is already empty it does
    // nothing.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // ASCII as key presses, everything else as an input method commits it.
    for (QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClicks(e, QString(c));
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(e, &commit);
      }
    }
  }
  void Say(const QString& text) {
    Type("Edit7", text);
    // Return in the input field reaches Button4 because that is the default button, which
    // CaptionsAndInitialState checks. Without the default, Say would type the text and nothing
    // would be said.
    QTest::keyClick(Edit("Edit7"), Qt::Key_Return);  // the default button speaks
  }

  // The test's characters: いちご answers greetings and leaves remnants;
  // みかん is a second character.
  QString Ichigo() {
    // Writes the character file into the current test's folder and returns its path, which tests
    // use both to load it and to predict its list line. The second pair's answer has nested
    // braces, so stripping must leave "ae" and not stop at the first closing brace.
    return kivdemo::test::WriteCharacter(
        *FDir, "ichigo.chr", "いちご",
        {{"こんにちは", "こんにちは、{NICKNAME}さん"}, {"strip", "a{b{c}d}e"}});
  }
  QString Mikan() {
    return kivdemo::test::WriteCharacter(*FDir, "mikan.chr", "みかん", {{"x", "y"}});
  }

 private slots:
  // Runs before every test function and, for the data-driven ones, before every row, so no file
  // and no chosen path carries over.
  void init() {
    FDir = std::make_unique<kiv::test::TempDir>();
    FChosen.clear();
  }
  void cleanup() {
    // The window goes first: closing it releases the characters still loaded, and a released
    // character may write its variables file into the folder that the next line removes.
    FForm.reset();
    FDir.reset();
  }

  void CaptionsAndInitialState() {
    TForm1& form = Open(EngineLibrary());
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessal Ardwyn DLL (libkiv.so) Demo"));
    QCOMPARE(Get<QGroupBox>("GroupBox1")->title(), Ja("ユーザ情報"));
    QCOMPARE(Get<QGroupBox>("GroupBox2")->title(), Ja("DLL (libkiv.so) の状態"));
    // Pairs of object name and caption; the loop looks each label up by name, so a renamed control
    // ends the run and a changed caption fails the comparison.
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "名字"},
        {"Label2", "名前"},
        {"Label3", "ハンドル"},
        {"Label4", "ニックネーム"},
        {"Label5", "性別"},
        {"Label6", "生年月日"},
        {"Label7", "読み込み済み人格一覧"},
        {"Label8", "あなたの入力 / TessalScript (右上で人格を選んでから):"},
        {"Label9", "人格の返答 / TessalScript 評価結果 etc. :"},
        {"Label10", "データ検索範囲:"}};
    for (const auto& [name, caption] : labels) QCOMPARE(Get<QLabel>(name)->text(), Ja(caption));
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "適用"},
        {"Button2", "読み込み..."},
        {"Button3", "開放"},
        {"Button4", "喋る"},
        {"Button5", "Script 評価"},
        {"RadioButton1", "男"},
        {"RadioButton2", "女"},
        {"RadioButton3", "全データ(普通)"},
        {"RadioButton4", "制御 (01, 02)"},
        {"CheckBox1", "コメント(タグの名残)除去"}};
    // The list mixes push buttons, radio buttons and a check box, hence the lookup by their common
    // base class.
    for (const auto& [name, caption] : buttons)
      QCOMPARE(Get<QAbstractButton>(name)->text(), Ja(caption));

    // Here the four name fields need only hold something; ProfileIsSentOnLoad pins down the actual
    // texts.
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"})
      QVERIFY2(!Edit(name)->text().isEmpty(), name);
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("2000/01/01"));
    QVERIFY(Get<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(Get<QRadioButton>("RadioButton3")->isChecked());
    QVERIFY(Get<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!Button("Button3")->isEnabled());
    for (const char* name : {"Button1", "Button2", "Button4", "Button5"})
      QVERIFY2(Button(name)->isEnabled(), name);
    QVERIFY(Button("Button4")->isDefault());
    QVERIFY(Edit("Edit6")->isReadOnly());
    QCOMPARE(Get<QPlainTextEdit>("Memo1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(Get<QListWidget>("ListBox1")->count(), 0);
    QVERIFY(form.findChild<QFileDialog*>(QStringLiteral("OpenDialog1")) != nullptr);
    QCOMPARE(Status(), Ja(kLoaded));
    // The states seen in these tests are 0 without a usable library, 1 with a library but no
    // character, and 2 with at least one character loaded.
    QCOMPARE(form.HostState(), 1);
  }

  // A file that isn't there and a library lacking one export must look the same to the user, so
  // both rows share one test.
  void MissingLibraryLeavesOnlyApply_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("no library file") << QStringLiteral("/nonexistent/libkiv.so");
    QTest::newRow("library without SetProperty") << PartialStandInLibrary();
  }
  void MissingLibraryLeavesOnlyApply() {
    QFETCH(QString, library);
    TForm1& form = Open(library);
    QCOMPARE(form.HostState(), 0);
    QCOMPARE(Status(), Ja(kMissing));
    // A loadable file is offered on purpose: if Button2 still worked, the chooser count would be 1
    // and the list would gain a line. The same goes for the text in Edit7, which speaking or
    // evaluating would have cleared.
    FChosen = Ichigo();
    Edit("Edit7")->setText(Ja("こんにちは"));
    for (const char* name : {"Button2", "Button3", "Button4", "Button5"}) Click(name);
    QCOMPARE(FChooserCalls, 0);
    QCOMPARE(Get<QListWidget>("ListBox1")->count(), 0);
    QCOMPARE(Log(), QStringList());
    QCOMPARE(Edit("Edit7")->text(), Ja("こんにちは"));
    QCOMPARE(Status(), Ja(kMissing));
    // Apply only reads the profile: the birthday is rewritten, nothing is sent.
    Type("Edit5", QStringLiteral("2000/2/3"));
    // "2000/2/3" comes back as "2000/02/03", which shows that Apply read the field and wrote it
    // back in the ten-character form even without a library.
    Click("Button1");
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("2000/02/03"));
    QCOMPARE(Status(), Ja(kMissing));
    QCOMPARE(form.HostState(), 0);
  }

  // The file exists and can be read but holds no character, so the load itself must fail. The
  // status changes, while list, state and release button stay as they were.
  void NoCharacterFileAddsNoLine() {
    TForm1& form = Open(EngineLibrary());
    FDir->WriteLines("notes.txt", {"メモ"});
    Load(QString::fromStdString((FDir->Path() / "notes.txt").string()));
    QCOMPARE(FChooserCalls, 1);
    QCOMPARE(Status(), Ja("不適当な人格ファイルでした"));
    QCOMPARE(Get<QListWidget>("ListBox1")->count(), 0);
    QCOMPARE(form.HostState(), 1);
    QVERIFY(!Button("Button3")->isEnabled());
  }

  void CancelledDialogLoadsNothing() {
    TForm1& form = Open(EngineLibrary());
    // An empty path is what the chooser answers when the user cancels. The status must keep the
    // text from the start, since nothing was tried.
    Load(QString());
    QCOMPARE(FChooserCalls, 1);
    QCOMPARE(Status(), Ja(kLoaded));
    QCOMPARE(form.HostState(), 1);
  }

  void FailedLoadIsNeverUnloaded() {
    StandInRecord record;
    QVERIFY(record.Valid());
    Open(StandInLibrary());
    Load(QStringLiteral("/tmp/bad.chr"));
    QCOMPARE(Status(), Ja("不適当な人格ファイルでした"));
    FForm.reset();
    QCOMPARE(record.Calls(), QStringList({QStringLiteral("LoadCharacter /tmp/bad.chr")}));
  }

  // Follows the list through its whole life with two real characters: empty, one, two, one, empty
  // and filled again. The state and the release button have to follow at every step.
  void LoadSelectAndRelease() {
    TForm1& form = Open(EngineLibrary());
    QListWidget* list = Get<QListWidget>("ListBox1");
    QString ichigo = Ichigo(), mikan = Mikan();
    Load(ichigo);
    QCOMPARE(Status(), Ja("いちご: 読み込みに成功しました"));
    QCOMPARE(form.HostState(), 2);
    QVERIFY(Button("Button3")->isEnabled());
    Load(mikan);
    QCOMPARE(list->count(), 2);
    // A list line is the character's name, a colon and a blank, then the path as it was chosen.
    QCOMPARE(list->item(0)->text(), Ja("いちご: ") + ichigo);
    QCOMPARE(list->item(1)->text(), Ja("みかん: ") + mikan);
    QCOMPARE(list->currentRow(), 1);  // the new line is selected

    // Speaking goes to the selected character.
    list->setCurrentRow(0);
    Say(Ja("こんにちは"));
    QCOMPARE(Log().value(1), Ja("いちご: こんにちは、タロウさん"));

    Click("Button3");  // releases いちご; みかん remains and is selected
    QCOMPARE(Status(), Ja("人格を開放しました"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), Ja("みかん: ") + mikan);
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(Button("Button3")->isEnabled());
    QCOMPARE(form.HostState(), 2);

    Click("Button3");  // the last one
    QCOMPARE(list->count(), 0);
    QVERIFY(!Button("Button3")->isEnabled());
    QCOMPARE(form.HostState(), 1);
    Edit("Edit7")->setText(QStringLiteral("x"));
    Click("Button4");  // state 1: speaking does nothing
    // Still the two lines of the one earlier turn.
    QCOMPARE(Log().size(), 2);

    // Loading after the list ran empty must bring back state 2 and the release button.
    Load(mikan);
    QVERIFY(Button("Button3")->isEnabled());
    QCOMPARE(form.HostState(), 2);
  }

  void ReleaseAndCloseUnloadTheRightCharacters() {
    StandInRecord record;
    Open(StandInLibrary());
    for (const char* file : {"/tmp/one.chr", "/tmp/two.chr", "/tmp/three.chr"})
      Load(QString::fromLatin1(file));
    Get<QListWidget>("ListBox1")->setCurrentRow(1);
    Click("Button3");
    QCOMPARE(record.Calls(QStringLiteral("UnloadCharacter")),
             QStringList({QStringLiteral("UnloadCharacter 2")}));
    FForm.reset();  // closing releases the rest, in list order
    QCOMPARE(record.Calls(QStringLiteral("UnloadCharacter")),
             QStringList({QStringLiteral("UnloadCharacter 2"), QStringLiteral("UnloadCharacter 1"),
                          QStringLiteral("UnloadCharacter 3")}));
  }

  void ProfileGoesToEveryCharacter() {
    StandInRecord record;
    Open(StandInLibrary());
    // The fields are emptied and the sex changed without pressing Button1, so both loads still
    // send the profile read at the start. Only the click further down makes the new values count.
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"}) Edit(name)->clear();
    QTest::mouseClick(Get<QRadioButton>("RadioButton2"), Qt::LeftButton);
    Load(QStringLiteral("/tmp/one.chr"));  // the profile as read at start: "2000/01/01", male
    Load(QStringLiteral("/tmp/two.chr"));
    Type("Edit5", QStringLiteral("1999/12/31"));
    // Drops the lines of the two loads, leaving just what Apply sends.
    record.Reset();
    Click("Button1");
    QCOMPARE(Status(), Ja("全人格のユーザ情報書き換え完了"));
    QStringList sent = record.Calls(QStringLiteral("SetProperty"));
    QStringList expected;
    // Expects twelve lines: all six properties for id 1, then the same six for id 2. An emptied
    // field is still sent, with nothing after the comma, so that it clears the old value.
    for (const char* id : {"1", "2"}) {
      for (const char* property : {"user.myoji,", "user.namae,", "user.handlename,",
                                   "user.nickname,", "user.sex,false", "user.birthday,1999/12/31"})
        expected << QStringLiteral("SetProperty %1 %2").arg(id, property);
    }
    QCOMPARE(sent, expected);
  }

  // Loading alone must send the profile, without Apply. The expected texts are also the window's
  // default entries.
  void ProfileIsSentOnLoad() {
    StandInRecord record;
    Open(StandInLibrary());
    Load(QStringLiteral("/tmp/one.chr"));
    QCOMPARE(record.Calls(QStringLiteral("SetProperty")),
             QStringList({Ja("SetProperty 1 user.myoji,山田"), Ja("SetProperty 1 user.namae,太郎"),
                          Ja("SetProperty 1 user.handlename,たろう"),
                          Ja("SetProperty 1 user.nickname,タロウ"),
                          QStringLiteral("SetProperty 1 user.sex,true"),
                          QStringLiteral("SetProperty 1 user.birthday,2000/01/01")}));
  }

  // A text that is no date becomes day 0, 1899/12/30. The field must show the same date the
  // character receives, so the user sees what was made of the entry.
  void UnreadableBirthdayBecomesTheZeroDate() {
    StandInRecord record;
    Open(StandInLibrary());
    Load(QStringLiteral("/tmp/one.chr"));
    Type("Edit5", Ja("きのう"));
    record.Reset();
    Click("Button1");
    QCOMPARE(Edit("Edit5")->text(), QStringLiteral("1899/12/30"));
    QCOMPARE(record.Calls(QStringLiteral("SetProperty 1 user.birthday")),
             QStringList({QStringLiteral("SetProperty 1 user.birthday,1899/12/30")}));
  }

  // The handle from Edit3 labels the user's line, and the nickname from Edit4 fills {NICKNAME} in
  // the answer. Apply comes before the load here, so the character gets the new profile on
  // loading.
  void TalkTurnLogsHandleAndExpandedAnswer() {
    Open(EngineLibrary());
    Type("Edit3", Ja("はなこ"));
    Type("Edit4", Ja("ハナ"));
    Click("Button1");
    Load(Ichigo());
    Say(Ja("こんにちは"));
    QCOMPARE(Log(), QStringList({Ja("はなこ: こんにちは"), Ja("いちご: こんにちは、ハナさん")}));
    QCOMPARE(Edit("Edit7")->text(), QString());
  }

  void DataRangeChoosesTheFlags_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("flags");
    // 255 has all eight data set bits on; 3 is 1 + 2, the bits of the control sets 01 and 02.
    QTest::newRow("all data") << "RadioButton3" << 255;
    QTest::newRow("control data") << "RadioButton4" << 3;
  }
  void DataRangeChoosesTheFlags() {
    QFETCH(QString, radio);
    QFETCH(int, flags);
    StandInRecord record;
    Open(StandInLibrary());
    Load(QStringLiteral("/tmp/one.chr"));
    QTest::mouseClick(Get<QRadioButton>(qPrintable(radio)), Qt::LeftButton);
    Say(QStringLiteral("hello"));
    QCOMPARE(record.Calls(QStringLiteral("Think")),
             QStringList({QStringLiteral("Think 1 %1 hello").arg(flags)}));
  }

  // Button5 expands the input itself and asks for no answer: "[{NICKNAME}]" is logged as typed and
  // then as "[タロウ]", with the default nickname. The field is cleared as after talking.
  void ScriptEvaluationLogsInputAndResult() {
    Open(EngineLibrary());
    Load(Ichigo());
    Type("Edit7", QStringLiteral("[{NICKNAME}]"));
    Click("Button5");
    QCOMPARE(Log(), QStringList({QStringLiteral("[TessalScript:Exp]: [{NICKNAME}]"),
                                 Ja("[TessalScript:Eval]: [タロウ]")}));
    QCOMPARE(Edit("Edit7")->text(), QString());
  }

  void RemnantsAreStrippedUntilUnticked() {
    Open(EngineLibrary());
    Load(Ichigo());
    Say(QStringLiteral("strip"));
    QCOMPARE(Log().value(1), Ja("いちご: ae"));
    QTest::mouseClick(Get<QCheckBox>("CheckBox1"), Qt::LeftButton);
    Say(QStringLiteral("strip"));
    // Two turns make four log lines, so index 3 is the second answer, now with its braces kept.
    QCOMPARE(Log().value(3), Ja("いちご: a{b{c}d}e"));
  }

  // The expected text fits a depth count that may go below zero: "}" leads to -1, "{" back to 0
  // and the next "}" to -1 again. Depth never rises above zero, so x, y, z and w all stay and only
  // the braces go.
  void TextAfterAnUnbalancedBraceIsKept() {
    Open(StandInLibrary());  // answers what it is told
    Load(QStringLiteral("/tmp/one.chr"));
    Say(QStringLiteral("x}y{z}w"));
    QCOMPARE(Log().value(1), QStringLiteral("standin: xyzw"));
  }

  // Text inside an opened brace goes, up to the end if the brace is never closed, while a closing
  // brace without a partner disappears alone. "a}b{c}d" keeps its c because the early "}" has
  // already used up the "{" that follows.
  void StripBracesWalksDepth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nested") << "a{b{c}d}e"
                            << "ae";
    QTest::newRow("unbalanced closing") << "a}b"
                                        << "ab";
    QTest::newRow("closing then opening") << "a}b{c}d"
                                          << "abcd";
    QTest::newRow("unclosed opening") << "a{bc"
                                      << "a";
    QTest::newRow("no braces") << Ja("こんにちは") << Ja("こんにちは");
    QTest::newRow("empty") << ""
                           << "";
  }
  void StripBracesWalksDepth() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Calls the function directly; these rows need no window and no library.
    QCOMPARE(StripBraces(text), expected);
  }
};

// The widgets need a QApplication, which this macro creates. The generated .moc file is included
// below because a Q_OBJECT class defined in a source file has no header from which it could be
// built.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
