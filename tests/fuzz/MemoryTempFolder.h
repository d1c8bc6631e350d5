#pragma once

namespace lantu {

// Every input of the targets that keep files writes the preferences and the account's files through QSaveFile,
// which forces each to the disk: on a loaded machine that is most of the time of an input. Their temporary
// folders go to the memory file system where there is one.
void useMemoryTempFolder();

} // namespace lantu
