// The demonstration window: a user profile editor, the engine library's
// state with the list of loaded characters, an input line to talk to the
// selected character or to evaluate TessalScript, and the conversation log.
//
// Host states: 0 the engine library is unusable (nothing can be loaded),
// 1 library ready and no character loaded, 2 at least one character loaded.
// Every control has the object name its role has in the window (GroupBox1,
// Edit1 ... Edit7, RadioButton1 ... RadioButton4, Button1 ... Button5,
// ListBox1, Memo1, CheckBox1, Label1 ... Label10, OpenDialog1), so scripts
// and tests find them with findChild.
//
// Choices of this window:
//  - Wherever the window names the library it names this platform's file
//    (platform::kLibraryFileName, "libkiv.so" on Linux).
//  - The speak button is the default button: Enter in any line edit of the
//    window speaks.
//  - Speaking or evaluating with no selected line in the list (possible
//    only by deselecting it by hand) does nothing.
//  - The wrapper of a character whose load failed is destroyed at once; it
//    calls nothing in the library.
//  - The open dialog can be replaced (SetFileChooser), so the window can be
//    driven without a modal dialog.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "demo/Wrapper.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The window's caption and the application's title.
QString ApplicationTitle();

// Drops brace-enclosed text: "{" raises a depth counter (from 0) and "}"
// lowers it, neither copied; any other character is copied when the depth is
// 0 or below. So "a{b{c}d}e" gives "ae", and text after an unbalanced "}" is
// kept.
QString StripBraces(const QString& text);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Builds the controls and runs FormCreate with the library `libraryFile`
  // (see LibraryLocation.h for how the program chooses it).
  explicit TForm1(const QString& libraryFile, QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TForm1() override;

  int HostState() const { return FHostState; }

  // Replaces the open dialog of the load button: `chooser` returns the chosen
  // file, or an empty text for "cancelled". An empty function restores the
  // dialog.
  void SetFileChooser(std::function<QString()> chooser);

  // What the load button does once a file is chosen; in state 0 it does
  // nothing. Returns whether a character was loaded.
  bool LoadCharacterFile(const QString& fileName);

 public slots:
  void Button1Click();  // apply the profile
  void Button2Click();  // load...
  void Button3Click();  // release
  void Button4Click();  // speak
  void Button5Click();  // evaluate as TessalScript

 private:
  void CreateControls();
  void FormCreate();
  void FormDestroy();
  void ReadProfile();
  void SendProfileToAll();
  void SetHostState(int newState);
  void ShowStatus(const QString& message);
  void AddLogLine(const QString& line);
  QString ChooseFile();
  TKIVCharacter* SelectedCharacter() const;

  QString FLibraryFile;
  std::unique_ptr<TKIVLibrary> FLibrary;
  std::vector<std::unique_ptr<TKIVCharacter>> FCharacters;  // in list-box order
  TKIVUser FUser;
  int FHostState = 0;
  std::function<QString()> FFileChooser;

  QGroupBox* GroupBox1;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
  QRadioButton *RadioButton1, *RadioButton2;
  QPushButton* Button1;
  QGroupBox* GroupBox2;
  QLineEdit* Edit6;
  QLabel* Label7;
  QListWidget* ListBox1;
  QPushButton *Button2, *Button3;
  QLineEdit* Edit7;
  QLabel* Label10;
  QRadioButton *RadioButton3, *RadioButton4;
  QPushButton *Button4, *Button5;
  QCheckBox* CheckBox1;
  QLabel* Label9;
  QPlainTextEdit* Memo1;
  QFileDialog* OpenDialog1;
};
