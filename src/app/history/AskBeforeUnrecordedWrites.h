#pragma once

class OpenFile;

// Records every write to the files that `file` opens in their histories,
// first; when a history cannot be written, the user is asked (default: no)
// whether to write without it.
void KeepHistoriesAskingUser(OpenFile& file);
