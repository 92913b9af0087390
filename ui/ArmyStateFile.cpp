/*
 * Opens the file at path and merges its clan's generals into the document's persons and nations at
 * the current year; an open or read failure sets error and returns false.
 */
#include "ui/ArmyStateFile.h"

#include "core/Helpers.h"
#include "shell/OrvaneDoc.h"
#include "world/ArmyState.h"

bool MergeArmyStateFile(COrvaneDoc& doc, const char* path, int clan, CString& error) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        error.Format("ERROR: could not open state file \"%s\"\n", path);
        return false;
    }
    CString why;
    if (MergeArmyState(file, clan, doc.GetCurrentYear(), doc.m_persons, doc.m_nations, why)) return true;
    error.Format("ERROR: The army file \"%s\" cannot be read: %s", path, WithoutErrorTag(why));
    return false;
}
