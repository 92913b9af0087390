// The digest of the data kit files a battle reads, which two games compare
// before they may play: the battlefields' terrain, altitude and path files,
// the terrain rectangle database, the formation lists and the world and
// scenario files. Two kits that differ in any of them would compute
// different battles; two identical kits agree wherever they stand, through
// symbolic links or not.
#pragma once

#include <cstdint>

#include "platform/afx/String.h"
#include "platform/net/NetFrame.h"

// The digest of the kit below `folder` (the game's working folder). Files
// are taken in the order of their lower-case paths; a kit without any of
// them has the digest of nothing. Computed once per folder and run.
void ComputeKitDigest(const CString& folder, uint8_t digest[kNetDigestBytes]);
