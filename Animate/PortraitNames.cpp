/*
 * Chooses a general's portrait: his own name when the folder holds it as ".giz", else the generic
 * general's.
 */
#include "Animate/PortraitNames.h"

#include "platform/afx/PathResolver.h"

CString PortraitName(const CString& folder, const CString& portraitName) {
    // An empty name is never looked up and gets the generic portrait.
    if (!portraitName.IsEmpty() && AfxPathExists(folder + portraitName + ".giz")) return portraitName;
    return PortraitNames::kGenericGeneral;
}

CString PortraitFile(const CString& folder, const CString& portraitName) {
    return folder + PortraitName(folder, portraitName) + ".giz";
}
