/*
 * Returns the first candidate that applies. Existence is tested for the file beside the executable
 * but not for an explicit setting, so a wrong path comes back unchanged.
 */
#include "demo/LibraryLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "demo/platform/DynamicLibrary.h"

QString LocateLibrary(const QString& explicitFile) {
  if (!explicitFile.isEmpty()) return explicitFile;
  QString fromEnvironment = qEnvironmentVariable("KIV_LIBRARY");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString name = QString::fromLatin1(kivdemo::platform::kLibraryFileName);
  QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
  if (QFileInfo::exists(beside)) return beside;
  return name;
}
