// The generals' faces, for the pictures that show a general larger than
// his portrait file: the same sitter, painted from his record.
#pragma once

#include "tools/mkdata/Style.h"

class CPerson;

namespace kit {

// Paints `general` over the whole of `p` (its size in the proportion 4:5 of
// the portrait files), as his portrait shows him.
void PaintGeneralPortrait(Picture& p, const CPerson& general);

}  // namespace kit
