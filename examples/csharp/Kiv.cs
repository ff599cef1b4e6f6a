// The six exports of the engine for C# hosts (P/Invoke): kiv.dll on Windows,
// libkiv.so elsewhere (Mono, .NET), the same code on both.
//
// Text crosses the boundary as code page 932 bytes and a NUL in a block of
// memory, with a size that counts the NUL: the engine frees every block it
// receives, the host every block it gets back. On Windows the blocks are
// GlobalAlloc(GMEM_FIXED) blocks, freed with GlobalFree; elsewhere malloc
// blocks, which is what Marshal.AllocHGlobal gives there. Code page 932 needs
// Encoding.GetEncoding(932): on .NET (not .NET Framework) register
// CodePagesEncodingProvider.Instance first; on Mono it comes with I18N.CJK.
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class Kiv {
  public const int AllData = 255;     // Think's flags: every data set
  public const int ControlData = 3;   // the two control data sets only

  const string Library = "kiv";  // kiv.dll, libkiv.so

  // All six use the C calling convention, on 32-bit Windows too.
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
  static extern int LoadCharacter(IntPtr text, ref int size);
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl, EntryPoint = "UnloadCharacter")]
  static extern int UnloadCharacterExport(int id);
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl, EntryPoint = "Think")]
  static extern IntPtr ThinkExport(int id, IntPtr text, ref int size, int flags);
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl, EntryPoint = "ExpandTags")]
  static extern IntPtr ExpandTagsExport(int id, IntPtr text, ref int size);
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl, EntryPoint = "GetProperty")]
  static extern IntPtr GetPropertyExport(int id, IntPtr text, ref int size);
  [DllImport(Library, CallingConvention = CallingConvention.Cdecl, EntryPoint = "SetProperty")]
  static extern IntPtr SetPropertyExport(int id, IntPtr text, ref int size);

  [DllImport("kernel32.dll")]
  static extern IntPtr GlobalAlloc(uint flags, UIntPtr bytes);
  [DllImport("kernel32.dll")]
  static extern IntPtr GlobalFree(IntPtr block);
  const uint GMEM_FIXED = 0;

  static readonly bool OnWindows = Environment.OSVersion.Platform == PlatformID.Win32NT;
  static readonly Encoding CodePage932 = Encoding.GetEncoding(932);

  // A new block holding the text and its NUL; the engine frees it.
  static IntPtr ToBlock(string text, out int size) {
    byte[] bytes = CodePage932.GetBytes(text);
    size = bytes.Length + 1;
    IntPtr block = OnWindows ? GlobalAlloc(GMEM_FIXED, (UIntPtr)(uint)size)
                             : Marshal.AllocHGlobal(size);
    if (block == IntPtr.Zero) throw new OutOfMemoryException();
    Marshal.Copy(bytes, 0, block, bytes.Length);
    Marshal.WriteByte(block, bytes.Length, 0);
    return block;
  }

  // The text of a block the engine returned, which is freed; null for nil.
  static string FromBlock(IntPtr block, int size) {
    if (block == IntPtr.Zero) return null;
    byte[] bytes = new byte[Math.Max(size - 1, 0)];
    Marshal.Copy(block, bytes, 0, bytes.Length);
    if (OnWindows) GlobalFree(block); else Marshal.FreeHGlobal(block);
    return CodePage932.GetString(bytes);
  }

  // The new character's id, or 0 when it does not load.
  public static int Load(string characterFile) {
    int size;
    IntPtr block = ToBlock(characterFile, out size);
    return LoadCharacter(block, ref size);
  }

  // 0 when released (the variables file is written), else the id itself.
  public static int Unload(int id) { return UnloadCharacterExport(id); }

  // The answer, tags not yet expanded ("" when no data set answered).
  public static string Think(int id, string said, int flags = AllData) {
    int size;
    IntPtr block = ToBlock(said, out size);
    return FromBlock(ThinkExport(id, block, ref size, flags), size);
  }

  public static string ExpandTags(int id, string script) {
    int size;
    IntPtr block = ToBlock(script, out size);
    return FromBlock(ExpandTagsExport(id, block, ref size), size);
  }

  // null for an unknown key.
  public static string GetProperty(int id, string key) {
    int size;
    IntPtr block = ToBlock(key, out size);
    return FromBlock(GetPropertyExport(id, block, ref size), size);
  }

  // "key,value"; the echo when a field changed, else null.
  public static string SetProperty(int id, string key, string value) {
    int size;
    IntPtr block = ToBlock(key + "," + value, out size);
    return FromBlock(SetPropertyExport(id, block, ref size), size);
  }
}
