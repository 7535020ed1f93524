#pragma once

#include <QStringList>

// Where the program's files live. Both folders end with "/".
namespace folders {

// The folder holding the runtime files (skin, packs, icons, catalogue): the
// executable's own folder, or the installed share/orvantix beside bin/.
QString ProgramFolder();

// Tests point the program folder at the build tree's runtime files.
void SetProgramFolderForTesting(const QString& folder);

// $XDG_CONFIG_HOME (else ~/.config) + "/Orvantix/"; the last level is
// created when missing. The result of the creation is not examined.
QString DataFolder();

// Where the catalogue `name` is looked for, in order: the working directory,
// then the program folder (once when they are the same folder).
QStringList CataloguePlaces(const QString& name);

} // namespace folders
