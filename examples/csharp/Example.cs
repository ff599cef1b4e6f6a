// A host in C#: loads the character file given, tells it the user's
// nickname, answers each line of standard input (Think, then ExpandTags)
// and releases the character.
//   mcs -out:example.exe Kiv.cs Example.cs && mono example.exe CHARACTER-FILE
using System;
using System.Text;

static class Example {
  static int Main(string[] args) {
    Console.OutputEncoding = new UTF8Encoding(false);
    Console.InputEncoding = new UTF8Encoding(false);
    int id = Kiv.Load(args[0]);
    if (id == 0) {
      Console.Error.WriteLine("the character does not load: " + args[0]);
      return 1;
    }
    string name = Kiv.GetProperty(id, "characterfile.name");
    Kiv.SetProperty(id, "user.nickname", "ゆう");
    Console.WriteLine(Kiv.ExpandTags(id, "{NICKNAME}さん、{+1|2}"));
    for (string said; (said = Console.ReadLine()) != null;) {
      Console.WriteLine(name + ": " + Kiv.ExpandTags(id, Kiv.Think(id, said)));
    }
    return Kiv.Unload(id) == 0 ? 0 : 1;
  }
}
