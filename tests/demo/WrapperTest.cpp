// The host's binding to the engine library: text blocks, the library and its
// exports, characters, the user profile, code page 932 at the boundary,
// dates, and where the library is looked for.
#include <QCoreApplication>
#include <QtTest>
#include <cstdlib>
#include <cstring>

#include "DemoTestSupport.h"
#include "demo/DateText.h"
#include "demo/LibraryLocation.h"
#include "demo/Wrapper.h"
#include "demo/platform/CodePage.h"

using kivdemo::test::EngineLibrary;
using kivdemo::test::PartialStandInLibrary;
using kivdemo::test::StandInLibrary;
using kivdemo::test::StandInRecord;

namespace {

// Builds a block the way the other side of the boundary does. It must come from malloc, because
// the receiver releases it with free, and it copies exactly n bytes, so there is a final NUL only
// if the caller counts it in.
void* MallocText(const char* bytes, size_t n) {
  void* block = std::malloc(n);
  std::memcpy(block, bytes, n);
  return block;
}

QString Ja(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

class WrapperTest : public QObject {
  Q_OBJECT

 private slots:
  // --- text blocks ---
  void BlockToStringReadsUpToNulOrSize_data() {
    QTest::addColumn<QByteArray>("bytes");  // the block, NUL included where there is one
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");
    // The length 4 takes in the literal's own NUL. A size counts text and NUL together, so size 4
    // means at most three bytes of text.
    QTest::newRow("whole text") << QByteArray("abc", 4) << 4 << QByteArray("abc");
    QTest::newRow("size larger than text") << QByteArray("ab\0cd", 6) << 6 << QByteArray("ab");
    // Size 3 leaves room for two bytes of text, although the block goes on.
    QTest::newRow("size smaller than text") << QByteArray("abcdef", 7) << 3 << QByteArray("ab");
    // Size 1 covers the NUL alone, so the text is empty whatever the block holds; zero and
    // negative sizes must end the same way and not turn into a huge length.
    QTest::newRow("size 1") << QByteArray("abc", 4) << 1 << QByteArray();
    QTest::newRow("size 0") << QByteArray("abc", 4) << 0 << QByteArray();
    QTest::newRow("negative size") << QByteArray("abc", 4) << -5 << QByteArray();
    // The block has no NUL at all, so only the size can stop the reading: 3 - 1 = 2 bytes.
    QTest::newRow("no NUL within size") << QByteArray("abcd", 4) << 3 << QByteArray("ab");
  }
  void BlockToStringReadsUpToNulOrSize() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);
    // The block is freed by BlockToString (the sanitizer build sees a leak
    // or a double free).
    void* block = MallocText(bytes.constData(), static_cast<size_t>(bytes.size()));
    QCOMPARE(QByteArray::fromStdString(BlockToString(block, size)), expected);
  }

  // A null block is the empty text even when the size claims ten bytes.
  void BlockToStringOfNilIsEmpty() { QCOMPARE(BlockToString(nullptr, 10), std::string()); }

  void StringToBlockHoldsTextAndNul() {
    std::string text("\x82\xa0z", 3);
    void* block = StringToBlock(text);
    QVERIFY(block != nullptr);
    // Compares four bytes: one double-byte character, z and the NUL that the block must add. The
    // text isn't UTF-8, so a conversion on the way would show.
    QCOMPARE(std::memcmp(block, "\x82\xa0z\0", 4), 0);
    // The block belongs to the caller, who has to release it with free because it comes from
    // malloc.
    std::free(block);
  }

  // --- the library ---
  void LibraryIsValidOnlyWithAllSixExports_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::newRow("engine") << EngineLibrary() << true;
    QTest::newRow("stand-in with six exports") << StandInLibrary() << true;
    // Five of six exports aren't enough: one missing function makes the whole library unusable.
    QTest::newRow("stand-in without SetProperty") << PartialStandInLibrary() << false;
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/libkiv.so") << false;
    // An existing file that the loader refuses must give an invalid library, not an error that
    // ends the program.
    QTest::newRow("not a library") << QStringLiteral(KIV_SOURCE_DIR "/README.md") << false;
  }
  void LibraryIsValidOnlyWithAllSixExports() {
    QFETCH(QString, file);
    QFETCH(bool, valid);
    TKIVLibrary library(file);
    QCOMPARE(library.IsValid(), valid);
  }

  // Binding doesn't stop at the missing export: the others are set and the absent one is null.
  // Hence IsValid has to be asked before calling through the pointers.
  void LibraryWithoutAnExportBindsTheOthers() {
    TKIVLibrary library(PartialStandInLibrary());
    QVERIFY(library.LoadCharacter != nullptr);
    QVERIFY(library.GetProperty != nullptr);
    QVERIFY(library.SetProperty == nullptr);
  }

  // The character must take an invalid library without calling into it, even though LoadCharacter
  // is bound here. Later questions then answer the empty text.
  void CharacterOfAnInvalidLibraryIsNeverLoaded() {
    TKIVLibrary library(PartialStandInLibrary());
    TKIVCharacter character(&library, QStringLiteral("/any/file.chr"));
    QVERIFY(!character.Loaded());
    QCOMPARE(character.Think(QStringLiteral("x"), 255), QString());
    QCOMPARE(character.CharacterFileValue(QStringLiteral("name")), QString());
  }

  // --- characters, through the recording stand-in ---
  void FailedLoadIsNeverUnloaded() {
    StandInRecord record;
    QVERIFY(record.Valid());
    {
      // The scopes fix the order of the record: "bad" is destroyed first and must leave no unload
      // line, then "good" goes before the library because it was declared after it.
      TKIVLibrary library(StandInLibrary());
      {
        TKIVCharacter bad(&library, QStringLiteral("/tmp/bad.chr"));
        QVERIFY(!bad.Loaded());
        QCOMPARE(bad.ExpandTags(QStringLiteral("x")), QString());
      }
      TKIVCharacter good(&library, QStringLiteral("/tmp/good.chr"));
      QVERIFY(good.Loaded());
    }
    QCOMPARE(record.Calls(), QStringList({QStringLiteral("LoadCharacter /tmp/bad.chr"),
                                          QStringLiteral("LoadCharacter /tmp/good.chr"),
                                          QStringLiteral("UnloadCharacter 1")}));
  }

  // Sends one call of each kind and compares the whole record, so a wrong id, swapped arguments or
  // an additional call would show.
  void CallsPassIdTextAndFlags() {
    StandInRecord record;
    TKIVLibrary library(StandInLibrary());
    TKIVCharacter character(&library, Ja("/tmp/ひより.chr"));
    QCOMPARE(character.Think(Ja("こんにちは"), 3), Ja("こんにちは"));
    QCOMPARE(character.ExpandTags(QStringLiteral("{DATE}")), QStringLiteral("{DATE}"));
    // The value may hold commas itself: key and value are joined with the first comma, and "a,b"
    // arrives whole.
    QCOMPARE(character.SetProperty(QStringLiteral("user.nickname"), QStringLiteral("a,b")),
             QStringLiteral("user.nickname,a,b"));
    QCOMPARE(character.CharacterFileValue(QStringLiteral("name")), QStringLiteral("standin"));
    QCOMPARE(record.Calls(),
             QStringList({Ja("LoadCharacter /tmp/ひより.chr"), Ja("Think 1 3 こんにちは"),
                          QStringLiteral("ExpandTags 1 {DATE}"),
                          QStringLiteral("SetProperty 1 user.nickname,a,b"),
                          QStringLiteral("GetProperty 1 characterfile.name")}));
  }

  void SetUserSendsSixPropertiesInOrder_data() {
    QTest::addColumn<QString>("myoji");
    QTest::addColumn<QString>("namae");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<bool>("male");
    QTest::addColumn<double>("birthday");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("birthdayText");
    // Dates are days counted from 1899/12/30, so 36526 is 2000/01/01.
    QTest::newRow("all filled, male")
        << Ja("山田") << Ja("太郎") << Ja("たろう") << Ja("タロウ") << true << 36526.0 << "true"
        << "2000/01/01";
    // Empty texts must still be sent, to overwrite what the character may hold.
    QTest::newRow("empty texts, female, zero date")
        << QString() << QString() << QString() << QString() << false << 0.0 << "false"
        << "1899/12/30";
    // Day -693593 is the first day of year 1; the year has to be filled up to "0001" to keep the
    // ten-character form.
    QTest::newRow("early year padded to four digits")
        << "a" << QString() << "c" << QString() << false << -693593.0 << "false"
        << "0001/01/01";
  }
  void SetUserSendsSixPropertiesInOrder() {
    QFETCH(QString, myoji);
    QFETCH(QString, namae);
    QFETCH(QString, handle);
    QFETCH(QString, nickname);
    QFETCH(bool, male);
    QFETCH(double, birthday);
    QFETCH(QString, sex);
    QFETCH(QString, birthdayText);
    StandInRecord record;
    TKIVLibrary library(StandInLibrary());
    TKIVCharacter character(&library, QStringLiteral("/tmp/x.chr"));
    character.SetUser(TKIVUser{myoji, namae, handle, nickname, male, birthday});
    // Guards the table itself: an expected date of another length would be a mistake in the row.
    QCOMPARE(birthdayText.size(), 10);
    // The order counts as well as the content, because the lists are compared line by line.
    QCOMPARE(
        record.Calls(QStringLiteral("SetProperty")),
        QStringList({"SetProperty 1 user.myoji," + myoji, "SetProperty 1 user.namae," + namae,
                     "SetProperty 1 user.handlename," + handle,
                     "SetProperty 1 user.nickname," + nickname, "SetProperty 1 user.sex," + sex,
                     "SetProperty 1 user.birthday," + birthdayText}));
  }

  // --- characters, through the real engine ---
  void EngineCharacterTalksInJapanese() {
    // Declared first so that it is destroyed last: the character is released, then the library
    // closed, and the folder is still there for what the release writes.
    kiv::test::TempDir dir;
    QString file = kivdemo::test::WriteCharacter(dir, "いちご.chr", "いちご",
                                                 {{"こんにちは", "こんにちは、{NICKNAME}さん"}});
    TKIVLibrary library(EngineLibrary());
    QVERIFY(library.IsValid());
    TKIVCharacter character(&library, file);
    QVERIFY(character.Loaded());
    QCOMPARE(character.CharacterFileValue(QStringLiteral("name")), Ja("いちご"));
    character.SetUser(TKIVUser{Ja("山田"), Ja("花子"), Ja("はな"), Ja("ハナ"), false, 36526.0});
    QCOMPARE(character.GetProperty(QStringLiteral("user.myoji")), Ja("山田"));
    QCOMPARE(character.GetProperty(QStringLiteral("user.birthday")), QStringLiteral("2000/01/01"));
    QString answer = character.Think(Ja("こんにちは"), 255);
    // Think hands the answer out with its tags; ExpandTags fills in the nickname set above. A host
    // needs both calls, in this order.
    QCOMPARE(answer, Ja("こんにちは、{NICKNAME}さん"));
    QCOMPARE(character.ExpandTags(answer), Ja("こんにちは、ハナさん"));
    // Unknown key: the export answers nil, the wrapper the empty text.
    QCOMPARE(character.GetProperty(QStringLiteral("nosuchkey")), QString());
  }

  // Two ways to fail, an existing file without character data and a missing file. Both must leave
  // the library valid for the next load.
  void EngineRefusesWhatIsNoCharacter() {
    kiv::test::TempDir dir;
    dir.WriteLines("notes.txt", {"これは人格ファイルではありません"});
    TKIVLibrary library(EngineLibrary());
    TKIVCharacter notCharacter(&library,
                               QString::fromStdString((dir.Path() / "notes.txt").string()));
    TKIVCharacter missing(&library, QStringLiteral("/nonexistent/x.chr"));
    QVERIFY(!notCharacter.Loaded());
    QVERIFY(!missing.Loaded());
  }

  // --- code page 932 at the boundary ---
  void CodePageAgreesWithTheEngine_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Hello, {DATE} 123");
    QTest::newRow("kana and kanji") << Ja("ひらがな カタカナ 漢字");
    QTest::newRow("full-width and symbols") << Ja("ＡＢＣ１２３！？～－￥");
    QTest::newRow("NEC extensions") << Ja("①②Ⅲ㈱");
  }
  void CodePageAgreesWithTheEngine() {
    QFETCH(QString, text);
    std::string ansi = kivdemo::platform::UnicodeToAnsi(text.toStdU16String());
    QCOMPARE(QByteArray::fromStdString(ansi),
             QByteArray::fromStdString(kiv::test::Ansi(text.toStdString())));
    QCOMPARE(QString::fromStdU16String(kivdemo::platform::AnsiToUnicode(ansi)), text);
  }

  void CodePageReplacesWhatItCannotConvert() {
    using kivdemo::platform::AnsiToUnicode;
    using kivdemo::platform::UnicodeToAnsi;
    // A lead byte with nothing after it becomes one replacement character, and the text before it
    // stays.
    QCOMPARE(QString::fromStdU16String(AnsiToUnicode(std::string("a\x82", 2))), Ja("a・"));
    // The pair 85 40 has no character; both bytes together give one replacement, so the z after it
    // isn't swallowed.
    QCOMPARE(QString::fromStdU16String(AnsiToUnicode(std::string("\x85\x40z", 3))), Ja("・z"));
    // The emoji is two UTF-16 units but one character, hence one "?" and not two.
    QCOMPARE(UnicodeToAnsi(Ja("x😀y").toStdU16String()), std::string("x?y"));
    QCOMPARE(UnicodeToAnsi(Ja("한").toStdU16String()), std::string("?"));
  }

  // Where iconv's CP932 is not Windows' conversion, which the engine's tables
  // are, the window shows what demo/platform/CodePage.h says.
  void CodePageDiffersFromTheEngineAsDocumented() {
    using kivdemo::platform::AnsiToUnicode;
    using kivdemo::platform::UnicodeToAnsi;
    const auto decoded = [](const std::string& bytes) {
      return QString::fromStdU16String(AnsiToUnicode(bytes));
    };
    // Bytes the engine reads as U+0080, U+F8F0 and U+F8F3.
    QCOMPARE(decoded(std::string("\x80\xA0\xFF", 3)), Ja("・・・"));
    // A lead byte before a byte that cannot end a pair, one "・" for the engine.
    QCOMPARE(decoded(std::string("\x81\x31", 2)), Ja("・1"));
    // Windows' best-fit look-alikes, which the engine writes too.
    QCOMPARE(UnicodeToAnsi(Ja("é«").toStdU16String()), std::string("??"));
    // The engine side is checked next to the host side: é falls back to a plain e and « to a
    // double-byte look-alike, where the host writes "?" for both.
    QCOMPARE(kiv::test::Ansi("é«"), std::string("e\x81\xE1"));
    // The JIS table's wave dash, which Windows and the engine cannot write.
    QCOMPARE(UnicodeToAnsi(Ja("〜").toStdU16String()), std::string("\x81\x60"));
    QCOMPARE(kiv::test::Ansi("〜"), std::string("?"));
  }

  // --- dates ---
  void DateTextReadsYearMonthDay_data() {
    // The third column counts for accepted texts only. "2000/1/2" is one day after 2000/01/01,
    // hence 36527, and 2001/02/29 fails because 2001 is no leap year.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("ten characters") << "2000/01/01" << true << 36526.0;
    QTest::newRow("one-digit month and day") << "2000/1/2" << true << 36527.0;
    QTest::newRow("blanks around") << " 1899/12/30 " << true << 0.0;
    QTest::newRow("no such day") << "2001/02/29" << false << 0.0;
    QTest::newRow("two-digit year") << "00/01/01" << false << 0.0;
    QTest::newRow("dashes") << "2000-01-01" << false << 0.0;
    QTest::newRow("words") << Ja("昨日") << false << 0.0;
    QTest::newRow("full-width digits") << Ja("２０００/01/01") << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
  }
  void DateTextReadsYearMonthDay() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // -1 marks the variable as untouched. A text that is refused must leave it alone, so callers
    // keep what they had.
    double read = -1;
    QCOMPARE(TextToDate(text, &read), ok);
    if (ok) QCOMPARE(read, value);
    if (!ok) QCOMPARE(read, -1.0);
  }

  void DateTextFormatsTenCharacters() {
    QCOMPARE(FormatDate(0), QStringLiteral("1899/12/30"));
    // The fraction is the time of day and is dropped, not rounded: 36526.75 is still 2000/01/01.
    QCOMPARE(FormatDate(36526.75), QStringLiteral("2000/01/01"));
    // Negative days count backwards from the zero date.
    QCOMPARE(FormatDate(-1), QStringLiteral("1899/12/29"));
  }

  // --- where the library is looked for ---
  void ExplicitLibraryWins() {
    qputenv("KIV_LIBRARY", "/from/environment/libkiv.so");
    QCOMPARE(LocateLibrary(QStringLiteral("/from/option/libkiv.so")),
             QStringLiteral("/from/option/libkiv.so"));
    QCOMPARE(LocateLibrary(QString()), QStringLiteral("/from/environment/libkiv.so"));
    // The variable belongs to the whole process and would decide the next test as well.
    qunsetenv("KIV_LIBRARY");
  }

  void WithoutSettingTheLibraryBesideTheProgramComesFirst() {
    qunsetenv("KIV_LIBRARY");
    QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libkiv.so");
    // A check that fails leaves the test at once, before the removal at its end, so an earlier run
    // may have left the copy behind. With it, the next comparison would find the wrong path.
    QFile::remove(beside);
    // The bare file name leaves the search to the system's loader.
    QCOMPARE(LocateLibrary(QString()), QStringLiteral("libkiv.so"));  // the search path
    QVERIFY(QFile::copy(StandInLibrary(), beside));
    QCOMPARE(LocateLibrary(QString()), beside);
    QFile::remove(beside);
  }
};

// No widgets are used, so a QCoreApplication without a display will do; applicationDirPath above
// needs that one.
QTEST_GUILESS_MAIN(WrapperTest)
#include "WrapperTest.moc"
