// Keeping the player's files whole around failures: a damaged file is put
// aside under a backup name rather than written over, and the temporary
// files of writes a crash cut short (CSafeFile's "<name>.XXXXXX") are
// cleared away.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"

// Renames the damaged file `path` to the first free name "<stem>
// damaged<extension>", "<stem> damaged 2<extension>", ... in `folder` (game
// names, resolved), so that nothing stored after overwrites what the player
// may still want back. `kept` gets the backup's real path; on failure
// `error` says why and the file stays where it is.
bool KeepDamagedFile(const CString& folder, const CString& path, const char* stem, const char* extension,
                     CString& kept, CString& error);

// Removes from `folder` (a game name, resolved) the temporary files a game
// killed while writing left behind: "<name>.XXXXXX" where <name> ends with
// one of `endings` (".sav", case-insensitive), unchanged for `staleSeconds`,
// so that a file another game is writing this moment is left alone.
// Returns how many went.
int RemoveStaleTemporaries(const char* folder, const std::vector<std::string>& endings, int staleSeconds = 60);
