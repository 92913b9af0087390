// Keeping the player's files whole around failures: a damaged file is put
// aside under a backup name rather than written over, and the temporary
// files of writes a crash cut short (CSafeFile's marked temporaries) are
// cleared away.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"

// The most damaged copies of one file kept aside ("<stem> damaged", then 2
// up to this); past them the damaged file stays where it is.
constexpr int kMostKeptCopies = 999;

// Renames the damaged file `path` to the first free name "<stem>
// damaged<extension>", "<stem> damaged 2<extension>", ... in `folder` (game
// names, resolved), so that nothing stored after overwrites what the player
// may still want back; no backup is ever written over. `kept` gets the backup's real path; on failure
// `error` says why and the file stays where it is.
bool KeepDamagedFile(const CString& folder, const CString& path, const char* stem, const char* extension,
                     CString& kept, CString& error);

// Whether `name` (a file's own name) is a CSafeFile temporary of a file
// whose name ends with one of `endings` (".sav", case-insensitive): only
// names carrying the game's own mark are, never a name a person gave.
bool IsSafeFileTemporaryOf(const std::string& name, const std::vector<std::string>& endings);

// Removes from `folder` (a game name, resolved) the temporary files a game
// killed while writing left behind (IsSafeFileTemporaryOf), unchanged for
// `staleSeconds`, so that a file another game is writing this moment is
// left alone. Returns how many went.
int RemoveStaleTemporaries(const char* folder, const std::vector<std::string>& endings, int staleSeconds = 60);
