// Where the window finds the engine library.
//
// An explicit setting names the one file to load and wins over everything
// else: the --library option, else the KIV_LIBRARY environment variable (a
// user who names a file means that file, and a wrong name shows as "not
// found" instead of another library being loaded silently). Without one, the
// library's platform file name (platform::kLibraryFileName) is looked for
// next to the executable first, then on the loader's library search path
// (LD_LIBRARY_PATH, the cache, the system folders) by its bare name.
#pragma once

#include <QString>

// The file to hand to TKIVLibrary. `explicitFile` is the --library option
// (empty when not given). The executable's folder is
// QCoreApplication::applicationDirPath(), so a QCoreApplication must exist.
QString LocateLibrary(const QString& explicitFile);
