/*
 * Builds the demo window and ties its controls to one engine library and a list of loaded
 * characters. The constructor creates the controls first, then loads the library and reads the
 * profile, since both of those steps write to line edits. A character's index in FCharacters
 * equals its row in ListBox1, so code that adds or removes one must change both. FUser holds the
 * profile as last read from the form and goes to each character on loading and again on applying.
 * Speaking, evaluating and releasing act on the selected character.
 */
#include "demo/Unit1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "demo/DateText.h"
#include "demo/platform/DynamicLibrary.h"

namespace {

constexpr int32_t kAllData = 255;    // every data set
constexpr int32_t kControlData = 3;  // the two control data sets

// "DLL (libkiv.so)": how the window names the engine library.
QString LibraryName() {
  return QStringLiteral("DLL (%1)").arg(QString::fromLatin1(kivdemo::platform::kLibraryFileName));
}

// Returns the widget with its own type, so a control can be created, named and assigned to its
// member in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A null buddy is for captions such as Label5 and Label10, which stand before a pair of radio
// buttons instead of a single field.
QLabel* NamedLabel(const char* name, const QString& caption, QWidget* buddy) {
  QLabel* label = Named(new QLabel(caption), name);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Tessal Ardwyn %1 Demo").arg(LibraryName()); }

QString StripBraces(const QString& text) {
  QString out;
  // The depth can go below zero: in "a}b{c}d" the first brace makes it -1 and the next only brings
  // it back to 0, so the result is "abcd". An unclosed "{" drops the rest, so "a{b" gives "a".
  int depth = 0;
  for (QChar c : text) {
    if (c == QLatin1Char('{')) {
      ++depth;
    } else if (c == QLatin1Char('}')) {
      --depth;
    } else if (depth <= 0) {
      out += c;
    }
  }
  return out;
}

TForm1::TForm1(const QString& libraryFile, QWidget* parent)
    : QWidget(parent), FLibraryFile(libraryFile) {
  setObjectName(QStringLiteral("Form1"));
  CreateControls();
  FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

// Most widgets are created without a parent. They get one when their layout is installed on a
// group box or on the form, and Qt then deletes them with the window, so the member pointers own
// nothing.
void TForm1::CreateControls() {
  setWindowTitle(ApplicationTitle());
  resize(760, 620);

  // The user profile.
  GroupBox1 = Named(new QGroupBox(QStringLiteral("ユーザ情報")), "GroupBox1");
  Edit1 = Named(new QLineEdit(QStringLiteral("山田")), "Edit1");
  Edit2 = Named(new QLineEdit(QStringLiteral("太郎")), "Edit2");
  Edit3 = Named(new QLineEdit(QStringLiteral("たろう")), "Edit3");
  Edit4 = Named(new QLineEdit(QStringLiteral("タロウ")), "Edit4");
  RadioButton1 = Named(new QRadioButton(QStringLiteral("男")), "RadioButton1");
  RadioButton2 = Named(new QRadioButton(QStringLiteral("女")), "RadioButton2");
  RadioButton1->setChecked(true);
  // Each pair of radio buttons has its own group, so choosing a sex never changes the search range
  // chosen further down.
  auto* sex = new QButtonGroup(GroupBox1);
  sex->addButton(RadioButton1);
  sex->addButton(RadioButton2);
  Edit5 = Named(new QLineEdit(QStringLiteral("2000/01/01")), "Edit5");
  Button1 = Named(new QPushButton(QStringLiteral("適用")), "Button1");

  auto* sexRow = new QHBoxLayout;
  sexRow->addWidget(RadioButton1);
  sexRow->addWidget(RadioButton2);
  sexRow->addStretch();
  auto* profile = new QGridLayout(GroupBox1);
  profile->addWidget(NamedLabel("Label1", QStringLiteral("名字"), Edit1), 0, 0);
  profile->addWidget(Edit1, 0, 1);
  profile->addWidget(NamedLabel("Label2", QStringLiteral("名前"), Edit2), 1, 0);
  profile->addWidget(Edit2, 1, 1);
  profile->addWidget(NamedLabel("Label3", QStringLiteral("ハンドル"), Edit3), 2, 0);
  profile->addWidget(Edit3, 2, 1);
  profile->addWidget(NamedLabel("Label4", QStringLiteral("ニックネーム"), Edit4), 3, 0);
  profile->addWidget(Edit4, 3, 1);
  profile->addWidget(NamedLabel("Label5", QStringLiteral("性別"), nullptr), 4, 0);
  profile->addLayout(sexRow, 4, 1);
  profile->addWidget(NamedLabel("Label6", QStringLiteral("生年月日"), Edit5), 5, 0);
  profile->addWidget(Edit5, 5, 1);
  profile->addWidget(Button1, 6, 1, Qt::AlignRight);

  // The library's state and the loaded characters.
  GroupBox2 = Named(new QGroupBox(QStringLiteral("%1 の状態").arg(LibraryName())), "GroupBox2");
  Edit6 = Named(new QLineEdit, "Edit6");
  Edit6->setReadOnly(true);
  ListBox1 = Named(new QListWidget, "ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  Label7 = NamedLabel("Label7", QStringLiteral("読み込み済み人格一覧"), ListBox1);
  Button2 = Named(new QPushButton(QStringLiteral("読み込み...")), "Button2");
  Button3 = Named(new QPushButton(QStringLiteral("開放")), "Button3");
  // Disabled to match the states without a character; SetHostState enables it on the first
  // successful load.
  Button3->setEnabled(false);
  auto* listButtons = new QHBoxLayout;
  listButtons->addStretch();
  listButtons->addWidget(Button2);
  listButtons->addWidget(Button3);
  auto* library = new QVBoxLayout(GroupBox2);
  library->addWidget(Edit6);
  library->addWidget(Label7);
  library->addWidget(ListBox1, 1);
  library->addLayout(listButtons);

  // Talking and evaluating.
  Edit7 = Named(new QLineEdit, "Edit7");
  QLabel* label8 = NamedLabel(
      "Label8", QStringLiteral("あなたの入力 / TessalScript (右上で人格を選んでから):"), Edit7);
  Button4 = Named(new QPushButton(QStringLiteral("喋る")), "Button4");
  Button5 = Named(new QPushButton(QStringLiteral("Script 評価")), "Button5");
  // Outside a QDialog this does not make Enter press the button; the returnPressed connections
  // below do that.
  Button4->setDefault(true);
  Label10 = NamedLabel("Label10", QStringLiteral("データ検索範囲:"), nullptr);
  RadioButton3 = Named(new QRadioButton(QStringLiteral("全データ(普通)")), "RadioButton3");
  RadioButton4 = Named(new QRadioButton(QStringLiteral("制御 (01, 02)")), "RadioButton4");
  RadioButton3->setChecked(true);
  auto* range = new QButtonGroup(this);
  range->addButton(RadioButton3);
  range->addButton(RadioButton4);
  CheckBox1 = Named(new QCheckBox(QStringLiteral("コメント(タグの名残)除去")), "CheckBox1");
  // A person expects clean answers; the remnants are there for an author
  // who unticks the box.
  CheckBox1->setChecked(true);
  Memo1 = Named(new QPlainTextEdit, "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Label9 = NamedLabel("Label9", QStringLiteral("人格の返答 / TessalScript 評価結果 etc. :"), Memo1);

  auto* inputRow = new QHBoxLayout;
  inputRow->addWidget(Edit7, 1);
  inputRow->addWidget(Button4);
  inputRow->addWidget(Button5);
  auto* optionRow = new QHBoxLayout;
  optionRow->addWidget(Label10);
  optionRow->addWidget(RadioButton3);
  optionRow->addWidget(RadioButton4);
  optionRow->addStretch();
  optionRow->addWidget(CheckBox1);

  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox1, 1);
  top->addWidget(GroupBox2, 1);
  auto* form = new QVBoxLayout(this);
  form->addLayout(top);
  form->addWidget(label8);
  form->addLayout(inputRow);
  form->addLayout(optionRow);
  form->addWidget(Label9);
  form->addWidget(Memo1, 1);

  OpenDialog1 = Named(new QFileDialog(this), "OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setNameFilters(
      {QStringLiteral("人格ファイル (*.chr)"), QStringLiteral("すべてのファイル (*)")});

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  // The default button: Enter in a line edit speaks, as in a dialog.
  for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
    connect(edit, &QLineEdit::returnPressed, Button4, &QPushButton::click);
  Edit7->setFocus();
}

// Sets FHostState directly because SetHostState handles just the moves between 1 and 2. The
// closing ReadProfile fills FUser, so a character loaded before the profile is ever applied still
// receives the values shown in the form.
void TForm1::FormCreate() {
  FLibrary = std::make_unique<TKIVLibrary>(FLibraryFile);
  if (FLibrary->IsValid()) {
    FHostState = 1;
    ShowStatus(QStringLiteral("%1 を正常にロード").arg(LibraryName()));
  } else {
    FHostState = 0;
    ShowStatus(QStringLiteral("%1 が見つからないか、不正な DLL").arg(LibraryName()));
  }
  FCharacters.clear();
  ReadProfile();
}

void TForm1::FormDestroy() {
  // Characters go before the library, because each was given a plain pointer to it and needs it
  // for unloading.
  for (auto& character : FCharacters) character.reset();  // in list order; each unloads
  FCharacters.clear();
  FLibrary.reset();  // unloads the engine library
}

void TForm1::SetFileChooser(std::function<QString()> chooser) { FFileChooser = std::move(chooser); }

// An empty result means cancelled, whether it comes from the chooser or the dialog; value(0) also
// gives an empty text if the selection is empty.
QString TForm1::ChooseFile() {
  if (FFileChooser) return FFileChooser();
  if (OpenDialog1->exec() != QDialog::Accepted) return QString();
  return OpenDialog1->selectedFiles().value(0);
}

bool TForm1::LoadCharacterFile(const QString& fileName) {
  if (FHostState != 1 && FHostState != 2) return false;
  auto character = std::make_unique<TKIVCharacter>(FLibrary.get(), fileName);
  if (!character->Loaded()) {
    ShowStatus(QStringLiteral("不適当な人格ファイルでした"));
    return false;  // the failed wrapper goes here; it calls nothing
  }
  // A new character gets the last applied profile, not edits still waiting in the form.
  character->SetUser(FUser);
  QString name = character->CharacterFileValue(QStringLiteral("name"));
  FCharacters.push_back(std::move(character));
  ListBox1->addItem(name + QStringLiteral(": ") + fileName);
  // The new line becomes the selected one, so the user can speak to this character at once.
  ListBox1->setCurrentRow(ListBox1->count() - 1);
  ShowStatus(name + QStringLiteral(": 読み込みに成功しました"));
  SetHostState(2);
  return true;
}

TKIVCharacter* TForm1::SelectedCharacter() const {
  int row = ListBox1->currentRow();
  if (row < 0 || row >= static_cast<int>(FCharacters.size())) return nullptr;
  // Qt can keep a current row after its line is deselected, so the row number alone does not prove
  // a selection.
  if (!ListBox1->item(row)->isSelected()) return nullptr;
  return FCharacters[static_cast<size_t>(row)].get();
}

void TForm1::Button1Click() {
  ReadProfile();
  SendProfileToAll();
}

void TForm1::Button2Click() {
  // LoadCharacterFile makes the same test, but here it keeps the dialog from opening when no file
  // could be loaded.
  if (FHostState != 1 && FHostState != 2) return;
  QString fileName = ChooseFile();
  if (!fileName.isEmpty()) LoadCharacterFile(fileName);
}

void TForm1::Button3Click() {
  if (FHostState != 1 && FHostState != 2) return;
  if (SelectedCharacter() == nullptr) return;
  // The row is read before anything is removed, since taking the item out changes the current row.
  // With rows 0, 1 and 2, releasing 1 moves the last character to index 1 and its line to row 1,
  // so both lists still agree.
  int row = ListBox1->currentRow();
  FCharacters.erase(FCharacters.begin() + row);  // unloads the character
  // takeItem hands ownership of the item to the caller, hence the delete.
  delete ListBox1->takeItem(row);
  ShowStatus(QStringLiteral("人格を開放しました"));
  if (ListBox1->count() > 0) {
    SetHostState(2);
    // Selects the first remaining character, whichever one was released.
    ListBox1->setCurrentRow(0);
  } else {
    SetHostState(1);
  }
}

void TForm1::Button4Click() {
  if (FHostState != 2) return;
  TKIVCharacter* character = SelectedCharacter();
  if (character == nullptr) return;
  int32_t flags = RadioButton3->isChecked() ? kAllData : kControlData;
  QString input = Edit7->text();
  // The name comes from FUser, so a handle name typed but not yet applied does not appear in the
  // log. Empty input is not filtered out and is passed to Think as well.
  AddLogLine(FUser.HandleName + QStringLiteral(": ") + input);
  // Think's answer may still contain tags, so it goes through ExpandTags before display. Braces
  // are stripped last; doing it earlier would remove the tags unexpanded.
  QString answer = character->ExpandTags(character->Think(input, flags));
  if (CheckBox1->isChecked()) answer = StripBraces(answer);
  AddLogLine(character->CharacterFileValue(QStringLiteral("name")) + QStringLiteral(": ") + answer);
  Edit7->clear();
}

// Sends the input straight to ExpandTags without Think, so the search range has no effect. The
// result is logged with any braces left in it, whatever CheckBox1 says.
void TForm1::Button5Click() {
  if (FHostState != 2) return;
  TKIVCharacter* character = SelectedCharacter();
  if (character == nullptr) return;
  QString input = Edit7->text();
  AddLogLine(QStringLiteral("[TessalScript:Exp]: ") + input);
  QString result = character->ExpandTags(input);
  AddLogLine(QStringLiteral("[TessalScript:Eval]: ") + result);
  Edit7->clear();
}

void TForm1::ReadProfile() {
  FUser.Myoji = Edit1->text();
  FUser.Namae = Edit2->text();
  FUser.HandleName = Edit3->text();
  FUser.NickName = Edit4->text();
  FUser.Male = RadioButton1->isChecked();
  double birthday = 0;
  // A date that cannot be read becomes 0, and writing the value back shows the user what was
  // stored: "2001/02/29" turns into "1899/12/30", while "2000/1/5" is tidied to "2000/01/05".
  FUser.Birthday = TextToDate(Edit5->text(), &birthday) ? birthday : 0;
  Edit5->setText(FormatDate(FUser.Birthday));
}

// With no characters loaded the status line keeps its previous message; the profile already in
// FUser reaches later characters when they load.
void TForm1::SendProfileToAll() {
  if (FCharacters.empty()) return;
  for (auto& character : FCharacters) character->SetUser(FUser);
  ShowStatus(QStringLiteral("全人格のユーザ情報書き換え完了"));
}

// Only a real change between 1 and 2 touches the release button, so calling this with the current
// state, as each further load does, is harmless.
void TForm1::SetHostState(int newState) {
  if (FHostState == 2 && newState == 1) Button3->setEnabled(false);
  if (FHostState == 1 && newState == 2) Button3->setEnabled(true);
  FHostState = newState;
}

void TForm1::ShowStatus(const QString& message) { Edit6->setText(message); }

void TForm1::AddLogLine(const QString& line) { Memo1->appendPlainText(line); }
