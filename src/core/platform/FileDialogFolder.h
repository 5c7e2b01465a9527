// The folder in which every Open, Save, Save As and export dialog starts, so that none of them opens in
// whatever folder the program happened to be started from.
#pragma once

#include <QString>

namespace FileDialogFolder {

// The open document's folder; for a document without a file, the folder of the last document opened or
// saved in this run; otherwise the user's documents folder, or home when there is none. A folder that no
// longer exists is passed over.
QString StartFolder();

} // namespace FileDialogFolder
