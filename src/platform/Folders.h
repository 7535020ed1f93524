#pragma once

#include <QString>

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

// Looks `name` up in the working directory first, then in the program folder.
// Returns the path found, or the working-directory path when neither exists.
QString FindCatalogue(const QString& name);

} // namespace folders
