// The generals' portraits, shared by the screens that show them and the
// data kit that paints them: every general of the kit's world has a face of
// his own in "Pictures\Portrait\", named after his clan and his names; a
// general with no portrait of his own (one the campaign names during play)
// is shown with the generic general's.
#pragma once

#include <string>

#include "platform/afx/Afx.h"

namespace PortraitNames {

inline constexpr const char* kGenericGeneral = "Generic General";

// The portrait name the kit gives a general: "<clan> <family> <given>".
inline std::string OfGeneral(const std::string& clan, const std::string& family, const std::string& given) {
    return clan + " " + family + " " + given;
}

}  // namespace PortraitNames

// The portrait a general is shown with: his own portrait name when
// `folder` (ending in a separator) holds it as ".giz", else the generic
// general's. Never reports; the caller's load reports a kit without the
// generic face.
CString PortraitName(const CString& folder, const CString& portraitName);
// The same as a file: `folder` + that name + ".giz".
CString PortraitFile(const CString& folder, const CString& portraitName);
